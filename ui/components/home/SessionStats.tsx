import { useQuery } from "@tanstack/react-query";
import { HiQuestionMarkCircle, HiUserGroup } from "react-icons/hi2";
import { useContextualHelp } from "@/hooks/sessions/useContextualHelp";
import { useInterviewee } from "@/hooks/sessions/useInterviewee";
import { formatCompactNumber } from "@/utils/generate.utils";
import { RECENT_LIMIT } from "./recent";
import { StatCard } from "./StatCard";

/** Session counts; the same requests as the recent lists below them. */
export function SessionStats() {
  const { intervieweeSessionsQuery } = useInterviewee();
  const { helpSessionsQuery } = useContextualHelp();
  const interviews = useQuery(intervieweeSessionsQuery(0, RECENT_LIMIT));
  const help = useQuery(helpSessionsQuery(0, RECENT_LIMIT));

  return (
    <div className="flex h-1/6 min-h-20 gap-3">
      <StatCard
        label="Interviewee Sessions"
        figure={formatCompactNumber(interviews.data?.total_sessions ?? 0)}
        Icon={HiUserGroup}
        isLoading={interviews.isLoading}
        error={interviews.error}
      />
      <StatCard
        label="Help Sessions"
        figure={formatCompactNumber(help.data?.total_sessions ?? 0)}
        Icon={HiQuestionMarkCircle}
        isLoading={interviews.isLoading || help.isLoading}
        error={help.error}
      />
    </div>
  );
}
