import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/interviewee/$sessionId/")({
  component: Page,
});

function Page() {
  return <PagePlaceholder title="Live interview" />;
}
