import { createFileRoute } from "@tanstack/react-router";
import { VerificationPage } from "@/components/signin/VerificationPage";

export const Route = createFileRoute("/auth/step3/")({
  component: VerificationPage,
});
