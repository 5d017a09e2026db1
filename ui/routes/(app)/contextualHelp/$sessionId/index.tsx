import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/contextualHelp/$sessionId/")({
  component: Page,
});

function Page() {
  return <PagePlaceholder title="Live help" />;
}
