import { HiUserGroup } from "react-icons/hi2";
import { useInterviewee } from "@/hooks/sessions/useInterviewee";
import { LastSessions } from "./LastSessions";

export function LastIntervieweeSessions() {
  const { intervieweeSessionsQuery } = useInterviewee();
  return (
    <LastSessions
      listQuery={intervieweeSessionsQuery}
      kind="Interviewee"
      title="Last Interviewee"
      emptyText="No Interviewee sessions founds."
      Icon={HiUserGroup}
      titleClassName="from-purple-400 to-pink-400"
      tileClassName="bg-gradient-to-br from-purple-500 to-pink-500"
    />
  );
}
