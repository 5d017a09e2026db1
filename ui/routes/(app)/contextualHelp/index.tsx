import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/contextualHelp/")({
  component: Page,
});

function Page() {
  return <PagePlaceholder title="Contextual help set-up" />;
}
