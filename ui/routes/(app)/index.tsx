import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/")({ component: Page });

function Page() {
  return <PagePlaceholder title="Home" />;
}
