import { createFileRoute } from "@tanstack/react-router";
import { DriverGatePage } from "@/components/signin/DriverGatePage";

export const Route = createFileRoute("/auth/mac/")({
  component: DriverGatePage,
});
