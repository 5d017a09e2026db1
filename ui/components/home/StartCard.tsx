import type { ComponentType } from "react";
import { Link } from "@tanstack/react-router";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { mergeClasses } from "@/utils/mergeClasses";

export function StartCard({
  Icon,
  title,
  description,
  tooltip,
  to,
  tileClassName,
  linkClassName,
  clamp = false,
}: {
  Icon: ComponentType<{ className?: string }>;
  title: string;
  description: string;
  tooltip?: string;
  to: "/interviewee" | "/contextualHelp";
  tileClassName: string;
  linkClassName: string;
  clamp?: boolean;
}) {
  return (
    <GlassLayout className="flex flex-1 flex-col items-center justify-center gap-3 rounded-2xl p-4">
      <div className="flex items-center gap-3">
        <span
          className={mergeClasses(
            "flex size-16 items-center justify-center rounded-xl",
            tileClassName,
          )}
        >
          <Icon className="size-9 text-white" />
        </span>
        <h2 className="text-xl font-bold text-white">{title}</h2>
      </div>
      <p
        title={tooltip}
        className={mergeClasses(
          "text-center text-sm text-gray-400",
          clamp && "line-clamp-2",
        )}
      >
        {description}
      </p>
      <Link
        to={to}
        className={mergeClasses(
          "btn w-40 border-none text-white transition-all duration-200 hover:scale-105",
          linkClassName,
        )}
      >
        Start
      </Link>
    </GlassLayout>
  );
}
