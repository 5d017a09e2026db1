import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/sessions/$sessionId/")({
  component: Page,
});

function Page() {
  return <PagePlaceholder title="Session details" />;
}
