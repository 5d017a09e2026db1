import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/auth/step2/")({ component: Page });

function Page() {
  return <PagePlaceholder title="Sign in" />;
}
