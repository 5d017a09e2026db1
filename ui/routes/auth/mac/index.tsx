import { createFileRoute } from "@tanstack/react-router";
import { DriverGatePage } from "@/components/auth/DriverGatePage";

export const Route = createFileRoute("/auth/mac/")({
  component: DriverGatePage,
});
