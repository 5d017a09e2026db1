import { ErrorAlert } from "@/components/layout/ErrorAlert";
import type { SessionEntry, SessionKind } from "@/hooks/sessions/sessionTypes";
import { useOpenSessionDetails } from "@/hooks/sessions/openSessionDetails";
import { SessionListItem } from "./SessionListItem";

export function SessionList({
  sessions,
  isLoading,
  error,
  kind,
}: {
  sessions: SessionEntry[];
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
        <ErrorAlert error="Error loading sessions" />
      </div>
    );
  }
  if (sessions.length === 0) {
    return (
      <p className="flex size-full items-center justify-center text-gray-400">
        No sessions found
      </p>
    );
  }
  return (
    <div className="flex size-full flex-col gap-3 overflow-y-auto p-1">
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
