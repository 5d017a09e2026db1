import { createFileRoute } from "@tanstack/react-router";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";
import { ContextualHelpSessions } from "@/components/history/ContextualHelpSessions";
import { IntervieweeSessions } from "@/components/history/IntervieweeSessions";
import { SessionsHeader } from "@/components/history/SessionsHeader";
import { useSessionsTabStore } from "@/hooks/history/sessionsTab.store";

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
