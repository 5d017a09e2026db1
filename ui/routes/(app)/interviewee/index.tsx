import { createFileRoute } from "@tanstack/react-router";
import { PagePlaceholder } from "@/components/layout/PagePlaceholder";

export const Route = createFileRoute("/(app)/interviewee/")({
  component: Page,
});

function Page() {
  return <PagePlaceholder title="Interview set-up" />;
}
