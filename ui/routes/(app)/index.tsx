import { createFileRoute } from "@tanstack/react-router";
import { ContextualHelpStartCard } from "@/components/home/ContextualHelpStartCard";
import { IntervieweeStartCard } from "@/components/home/IntervieweeStartCard";
import { LastContextualHelpSessions } from "@/components/home/LastContextualHelpSessions";
import { LastIntervieweeSessions } from "@/components/home/LastIntervieweeSessions";
import { SessionStats } from "@/components/home/SessionStats";
import { Layout } from "@/components/layout/Layout";

export const Route = createFileRoute("/(app)/")({ component: HomePage });

function HomePage() {
  return (
    <Layout className="flex size-full min-h-0 flex-col gap-3 p-4">
      <SessionStats />
      <div className="flex min-h-0 flex-1 flex-col gap-3">
        <div className="flex h-2/5 gap-3">
          <IntervieweeStartCard />
          <ContextualHelpStartCard />
        </div>
        <div className="flex min-h-0 flex-1 gap-3">
          <LastIntervieweeSessions />
          <LastContextualHelpSessions />
        </div>
      </div>
    </Layout>
  );
}
