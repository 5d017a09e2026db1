import { HiUserGroup } from "react-icons/hi2";
import { INTERVIEWEE_DESCRIPTION } from "@/components/setup/texts";
import { StartCard } from "./StartCard";

export function IntervieweeStartCard() {
  return (
    <StartCard
      Icon={HiUserGroup}
      title="Interviewee"
      description={INTERVIEWEE_DESCRIPTION}
      to="/interviewee"
      tileClassName="bg-gradient-to-br from-purple-500 to-purple-700"
      linkClassName="bg-gradient-to-r from-purple-500 to-purple-700"
    />
  );
}
