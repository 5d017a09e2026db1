import { createFileRoute } from "@tanstack/react-router";
import { HiQuestionMarkCircle } from "react-icons/hi2";
import { ContextualHelpForm } from "@/components/setup/ContextualHelpForm";
import { CONTEXTUAL_HELP_DESCRIPTION } from "@/components/setup/texts";
import { SetupIntro } from "@/components/setup/SetupIntro";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";

export const Route = createFileRoute("/(app)/contextualHelp/")({
  component: ContextualHelpSetupPage,
});

function ContextualHelpSetupPage() {
  return (
    <Layout className="flex size-full items-center justify-center gap-10 overflow-auto p-6">
      <SetupIntro
        Icon={HiQuestionMarkCircle}
        title="Contextual Help"
        description={CONTEXTUAL_HELP_DESCRIPTION}
        badges={["Document Analysis", "Context-Aware Responses"]}
        tileClassName="bg-gradient-to-br from-blue-500 to-blue-700"
        badgeClassName="bg-blue-500/20 text-blue-200"
      />
      <GlassLayout className="w-1/2 rounded-2xl border border-blue-500/30 bg-blue-500/5 p-6">
        <ContextualHelpForm />
      </GlassLayout>
    </Layout>
  );
}
