import { createFileRoute } from "@tanstack/react-router";
import { WelcomePage } from "@/components/signin/WelcomePage";

export const Route = createFileRoute("/auth/step1/")({
  component: WelcomePage,
});
