import { useQuery } from "@tanstack/react-query";
import { createFileRoute } from "@tanstack/react-router";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";
import { SessionDetailsChat } from "@/components/history/SessionDetailsChat";
import { SessionDetailsHeader } from "@/components/history/SessionDetailsHeader";
import { useContextualHelp } from "@/hooks/sessions/useContextualHelp";
import { useInterviewee } from "@/hooks/sessions/useInterviewee";
import { skippedRowsText } from "@/utils/checkedAnswer";

export const Route = createFileRoute("/(app)/sessions/$sessionId/")({
  component: SessionDetailsPage,
});

const SESSION_NOT_FOUND = "This session could not be loaded.";

/** The `type` search parameter as text; any value is accepted, or none. */
function kindText(type: unknown): string {
  if (type === undefined || type === null) return "";
  return String(type);
}

function SessionDetailsPage() {
  const { sessionId } = Route.useParams();
  const type = kindText((Route.useSearch() as { type?: unknown }).type);
  const { intervieweeDetailsQuery } = useInterviewee();
  const { helpDetailsQuery } = useContextualHelp();
  const isHelp = type === "Contextual Help";
  const { data, isLoading, error } = useQuery(
    isHelp ? helpDetailsQuery(sessionId) : intervieweeDetailsQuery(sessionId),
  );

  if (isLoading) {
    return (
      <Layout className="flex size-full items-center justify-center">
        <span
          className="loading loading-spinner loading-xl text-purple-300"
          aria-label="Loading session"
        />
      </Layout>
    );
  }

  // A failed query, or an answer that holds no session, is said so rather than waited on.
  if (error || !data) {
    return (
      <Layout className="flex size-full items-center justify-center p-4">
        <ErrorAlert error={error ?? SESSION_NOT_FOUND} />
      </Layout>
    );
  }

  const { messages } = data;
  const skippedText = skippedRowsText(data.skipped, "message");
  return (
    <Layout className="flex size-full min-h-0 flex-col gap-3 p-4">
      <GlassLayout className="rounded-2xl p-4">
        <SessionDetailsHeader type={type} firstMessage={messages[0]} />
      </GlassLayout>
      {skippedText ? <ErrorAlert error={skippedText} /> : null}
      <GlassLayout className="min-h-0 flex-1 rounded-2xl p-3">
        <SessionDetailsChat messages={messages} />
      </GlassLayout>
    </Layout>
  );
}
