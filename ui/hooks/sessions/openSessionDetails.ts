import { useNavigate } from "@tanstack/react-router";
import type { SessionKind } from "@/hooks/sessions/sessionTypes";

/** Opens a session's details; the kind travels as the `type` search parameter. */
export function useOpenSessionDetails() {
  const navigate = useNavigate();
  return (sessionId: string, kind: SessionKind) => {
    // The details route validates no search, so its type does not list `type`.
    const search = { type: kind };
    void navigate({
      to: "/sessions/$sessionId",
      params: { sessionId },
      search,
    });
  };
}
