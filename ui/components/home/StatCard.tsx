import type { ComponentType } from "react";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";

const COUNT_FAILED = "The sessions could not be counted.";

export function StatCard({
  label,
  figure,
  Icon,
  isLoading,
  error,
}: {
  label: string;
  figure: string;
  Icon: ComponentType<{ className?: string }>;
  isLoading: boolean;
  /** A failed count: said so, never shown as 0. */
  error?: unknown;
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
          <div className="flex min-w-0 flex-col gap-1">
            <span className="text-sm text-purple-300">{label}</span>
            {error ? (
              <ErrorAlert error={error} fallback={COUNT_FAILED} />
            ) : (
              <span className="text-3xl font-bold text-white">{figure}</span>
            )}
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
