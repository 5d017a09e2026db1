import { ErrorAlert } from "@/components/layout/ErrorAlert";
import type { SessionEntry, SessionKind } from "@/hooks/sessions/sessionTypes";
import { useOpenSessionDetails } from "@/hooks/sessions/openSessionDetails";
import { AnswerShapeError } from "@/utils/checkedAnswer";
import { SessionListItem } from "./SessionListItem";

/** A service's own failure reads as before; an unreadable answer says so. */
function listFailure(error: unknown): string {
  return error instanceof AnswerShapeError
    ? error.message
    : "Error loading sessions";
}

export function SessionList({
  sessions,
  skippedText,
  isLoading,
  error,
  kind,
}: {
  sessions: SessionEntry[];
  /** Says that unreadable sessions were left out, when some were. */
  skippedText?: string;
  isLoading: boolean;
  error: unknown;
  kind: SessionKind;
}) {
  const openDetails = useOpenSessionDetails();

  if (isLoading) {
    return (
      <div className="flex size-full flex-col items-center justify-center gap-2 text-white">
        <span className="loading loading-spinner loading-lg" aria-hidden />
        <p>{"Loading Sessions... "}</p>
      </div>
    );
  }
  if (error) {
    return (
      <div className="flex size-full items-center justify-center">
        <ErrorAlert error={listFailure(error)} />
      </div>
    );
  }
  if (sessions.length === 0 && !skippedText) {
    return (
      <p className="flex size-full items-center justify-center text-gray-400">
        No sessions found
      </p>
    );
  }
  return (
    <div className="flex size-full flex-col gap-3 overflow-y-auto p-1">
      {skippedText ? <ErrorAlert error={skippedText} /> : null}
      {sessions.map((session) => (
        <SessionListItem
          key={session.session_id}
          session={session}
          onOpen={() => openDetails(session.session_id, kind)}
        />
      ))}
    </div>
  );
}
