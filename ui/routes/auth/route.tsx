import { createFileRoute } from "@tanstack/react-router";
import {
  ContentTransition,
  VERTICAL_MOTION,
} from "@/components/window/ContentTransition";
import { AuthTitleBar } from "@/components/window/AuthTitleBar";
import { FeatureCarousel } from "@/components/window/FeatureCarousel";

export const Route = createFileRoute("/auth")({ component: AuthLayout });

function AuthLayout() {
  return (
    <>
      <AuthTitleBar />
      <div className="flex min-h-0 flex-1">
        <div className="h-full w-1/2">
          <FeatureCarousel />
        </div>
        <div className="flex min-w-0 flex-1">
          <ContentTransition motion={VERTICAL_MOTION} />
        </div>
      </div>
    </>
  );
}
