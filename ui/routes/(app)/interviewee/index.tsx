import { createFileRoute } from "@tanstack/react-router";
import { HiUserGroup } from "react-icons/hi2";
import { IntervieweeForm } from "@/components/setup/IntervieweeForm";
import { SetupIntro } from "@/components/setup/SetupIntro";
import { INTERVIEWEE_DESCRIPTION } from "@/components/setup/texts";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";

export const Route = createFileRoute("/(app)/interviewee/")({
  component: IntervieweeSetupPage,
});

function IntervieweeSetupPage() {
  return (
    <Layout className="flex size-full items-center justify-center gap-10 overflow-auto p-6">
      <SetupIntro
        Icon={HiUserGroup}
        title="Interviewee"
        description={INTERVIEWEE_DESCRIPTION}
        badges={["Interview Management", "Voice Analysis"]}
        tileClassName="bg-gradient-to-br from-purple-500 to-purple-700"
        badgeClassName="bg-purple-500/20 text-purple-200"
      />
      <GlassLayout className="w-1/2 rounded-2xl border border-purple-500/30 bg-purple-500/10 p-6">
        <IntervieweeForm />
      </GlassLayout>
    </Layout>
  );
}
