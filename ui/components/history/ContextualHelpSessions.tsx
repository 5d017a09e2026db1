import { useContextualHelp } from "@/hooks/sessions/useContextualHelp";
import { PagedSessions } from "./PagedSessions";

export function ContextualHelpSessions() {
  const { helpSessionsQuery } = useContextualHelp();
  return <PagedSessions listQuery={helpSessionsQuery} kind="Contextual Help" />;
}
