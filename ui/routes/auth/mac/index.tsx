import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/auth/mac/")({ component: Page });

function Page() {
  return <PagePlaceholder title="Driver installation" />;
}
