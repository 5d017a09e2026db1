import { HiQuestionMarkCircle } from "react-icons/hi2";
import { CONTEXTUAL_HELP_DESCRIPTION } from "@/components/setup/texts";
import { StartCard } from "./StartCard";

const TOOLTIP = CONTEXTUAL_HELP_DESCRIPTION.replace(
  "Perfect for ",
  "Perfect for\n",
);

export function ContextualHelpStartCard() {
  return (
    <StartCard
      Icon={HiQuestionMarkCircle}
      title="Contextual Help"
      description={CONTEXTUAL_HELP_DESCRIPTION}
      tooltip={TOOLTIP}
      clamp
      to="/contextualHelp"
      tileClassName="bg-gradient-to-br from-blue-500 to-blue-700"
      linkClassName="bg-gradient-to-r from-blue-500 to-blue-700"
    />
  );
}
