import type { ComponentType } from "react";
import { useQuery } from "@tanstack/react-query";
import { HiListBullet } from "react-icons/hi2";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { useOpenSessionDetails } from "@/hooks/sessions/openSessionDetails";
import type { SessionListQuery } from "@/hooks/sessions/sessionQueries";
import type { SessionKind } from "@/hooks/sessions/sessionTypes";
import { skippedRowsText } from "@/utils/checkedAnswer";
import { formatDate } from "@/utils/formatDate";
import { mergeClasses } from "@/utils/mergeClasses";
import { RECENT_DATE_FORMAT, RECENT_LIMIT } from "./recent";

/** The first sessions of one kind, each opening its details. */
export function LastSessions({
  listQuery,
  kind,
  title,
  emptyText,
  Icon,
  titleClassName,
  tileClassName,
}: {
  listQuery: SessionListQuery;
  kind: SessionKind;
  title: string;
  emptyText: string;
  Icon: ComponentType<{ className?: string }>;
  titleClassName: string;
  tileClassName: string;
}) {
  const { data, isLoading, error } = useQuery(listQuery(0, RECENT_LIMIT));
  const openDetails = useOpenSessionDetails();

  let content;
  if (isLoading) {
    content = <span className="loading loading-spinner text-purple-300" />;
  } else if (error) {
    // An outage is not an empty history.
    content = <ErrorAlert error={error} fallback="Error loading sessions" />;
  } else if (data && ((data.total_sessions ?? 0) > 0 || data.skipped > 0)) {
    const skippedText = skippedRowsText(data.skipped, "session");
    content = (
      <div className="flex size-full flex-col gap-2 overflow-y-auto">
        <h2
          className={mergeClasses(
            "flex items-center justify-center gap-2 text-lg font-bold",
          )}
        >
          <Icon className="size-5 text-white" aria-hidden />
          <span
            className={mergeClasses(
              "bg-gradient-to-r bg-clip-text text-transparent",
              titleClassName,
            )}
          >
            {title}
          </span>
        </h2>
        {skippedText ? <ErrorAlert error={skippedText} /> : null}
        {data.sessions.map((session) => (
          <button
            type="button"
            key={session.session_id}
            onClick={() => openDetails(session.session_id, kind)}
            className="flex h-12 w-full shrink-0 items-center gap-3 rounded-lg bg-white/5 px-2 text-left shadow-md hover:animate-pulse"
          >
            <span
              className={mergeClasses(
                "flex size-10 shrink-0 items-center justify-center rounded-lg",
                tileClassName,
              )}
            >
              <Icon className="size-5 text-white" aria-hidden />
            </span>
            <span className="flex flex-col">
              <span className="text-sm font-bold text-white">{kind}</span>
              <span className="text-xs text-gray-400">
                {formatDate(session.timestamp, RECENT_DATE_FORMAT)}
              </span>
            </span>
          </button>
        ))}
      </div>
    );
  } else {
    content = (
      <div className="flex flex-col items-center gap-2 text-center text-purple-300">
        <HiListBullet className="size-10" aria-hidden />
        <p>{emptyText}</p>
      </div>
    );
  }

  return (
    <GlassLayout className="flex flex-1 items-center justify-center overflow-hidden rounded-2xl p-4">
      {content}
    </GlassLayout>
  );
}
