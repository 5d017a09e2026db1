import type { ComponentType } from "react";
import { GlassLayout } from "@/components/layout/GlassLayout";

export function StatCard({
  label,
  figure,
  Icon,
  isLoading,
}: {
  label: string;
  figure: string;
  Icon: ComponentType<{ className?: string }>;
  isLoading: boolean;
}) {
  return (
    <GlassLayout
      aria-label={label}
      className="relative flex flex-1 items-center overflow-hidden rounded-2xl bg-purple-500/10 px-6 shadow-xl"
    >
      {isLoading ? (
        <span className="loading loading-spinner text-purple-300" />
      ) : (
        <>
          <div className="flex flex-col">
            <span className="text-sm text-purple-300">{label}</span>
            <span className="text-3xl font-bold text-white">{figure}</span>
          </div>
          <Icon
            className="absolute right-4 size-16 text-purple-300/20"
            aria-hidden
          />
        </>
      )}
    </GlassLayout>
  );
}
