import { HiQuestionMarkCircle } from "react-icons/hi2";
import { useContextualHelp } from "@/hooks/sessions/useContextualHelp";
import { LastSessions } from "./LastSessions";

export function LastContextualHelpSessions() {
  const { helpSessionsQuery } = useContextualHelp();
  return (
    <LastSessions
      listQuery={helpSessionsQuery}
      kind="Contextual Help"
      title="Last Contextual Help"
      emptyText="No Contextual Help sessions founds."
      Icon={HiQuestionMarkCircle}
      titleClassName="from-blue-400 to-sky-400"
      tileClassName="bg-gradient-to-br from-blue-500 to-sky-500"
    />
  );
}
