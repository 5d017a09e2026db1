import { useInterviewee } from "@/hooks/sessions/useInterviewee";
import { PagedSessions } from "./PagedSessions";

export function IntervieweeSessions() {
  const { intervieweeSessionsQuery } = useInterviewee();
  return (
    <PagedSessions listQuery={intervieweeSessionsQuery} kind="Interviewee" />
  );
}
