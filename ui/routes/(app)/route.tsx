import { createFileRoute } from "@tanstack/react-router";
import { UnsavedSessionAlert } from "@/components/signin/UnsavedSessionAlert";
import { AppTitleBar } from "@/components/window/AppTitleBar";
import {
  ContentTransition,
  HORIZONTAL_MOTION,
} from "@/components/window/ContentTransition";
import { DriverPrompt } from "@/components/window/DriverPrompt";
import { SideNavigation } from "@/components/window/SideNavigation";

export const Route = createFileRoute("/(app)")({ component: AppLayout });

function AppLayout() {
  return (
    <>
      <AppTitleBar />
      <SideNavigation />
      <DriverPrompt />
      <ContentTransition motion={HORIZONTAL_MOTION} />
      <UnsavedSessionAlert />
    </>
  );
}
