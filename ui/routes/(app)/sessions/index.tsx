import { createFileRoute } from "@tanstack/react-router";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";
import { ContextualHelpSessions } from "@/components/sessions/ContextualHelpSessions";
import { IntervieweeSessions } from "@/components/sessions/IntervieweeSessions";
import { SessionsHeader } from "@/components/sessions/SessionsHeader";
import { useSessionsTabStore } from "@/stores/sessionsTab.store";

export const Route = createFileRoute("/(app)/sessions/")({
  component: SessionsPage,
});

function SessionsPage() {
  const tab = useSessionsTabStore((state) => state.tab);
  return (
    <Layout className="flex size-full min-h-0 flex-col gap-3 p-4">
      <GlassLayout className="rounded-2xl p-3">
        <SessionsHeader />
      </GlassLayout>
      {tab === "interviewee" ? (
        <IntervieweeSessions />
      ) : (
        <ContextualHelpSessions />
      )}
    </Layout>
  );
}
