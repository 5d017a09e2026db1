import { createFileRoute } from "@tanstack/react-router";
import { VerificationPage } from "@/components/auth/VerificationPage";

export const Route = createFileRoute("/auth/step3/")({
  component: VerificationPage,
});
