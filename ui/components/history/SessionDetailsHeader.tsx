import type { SessionMessage } from "@/hooks/sessions/sessionTypes";
import { formatDate } from "@/utils/formatDate";

export const DETAILS_DATE_FORMAT = "MMM DD, YYYY [at] h:mm A";

export function SessionDetailsHeader({
  type,
  firstMessage,
}: {
  type: string;
  firstMessage: SessionMessage | undefined;
}) {
  const metadata = firstMessage?.metadata;
  const time = formatDate(firstMessage?.timestamp, DETAILS_DATE_FORMAT);
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="flex flex-col">
        <h1
          data-testid="session-kind"
          className="bg-gradient-to-r from-purple-400 to-pink-400 bg-clip-text text-3xl font-bold text-transparent capitalize"
        >
          {type}
        </h1>
        {time ? <p className="text-sm text-gray-400">{time}</p> : null}
      </div>
      {metadata ? (
        <div
          data-testid="session-metadata"
          className="flex flex-col rounded-lg bg-purple-500/30 px-3 py-2 text-sm text-white"
        >
          {metadata.job_title ? <span>{metadata.job_title}</span> : null}
          {metadata.filename ? <span>{metadata.filename}</span> : null}
        </div>
      ) : null}
    </div>
  );
}
