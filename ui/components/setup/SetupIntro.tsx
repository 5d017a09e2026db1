import type { ComponentType } from "react";
import { HiCheckBadge } from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";

/** The left column of a set-up page: tile, title, description and feature badges. */
export function SetupIntro({
  Icon,
  title,
  description,
  badges,
  tileClassName,
  badgeClassName,
}: {
  Icon: ComponentType<{ className?: string }>;
  title: string;
  description: string;
  badges: string[];
  tileClassName: string;
  badgeClassName: string;
}) {
  return (
    <div className="flex w-2/5 flex-col gap-4">
      <div className="flex items-center gap-3">
        <div
          className={mergeClasses(
            "flex size-14 shrink-0 items-center justify-center rounded-xl shadow-lg",
            tileClassName,
          )}
        >
          <Icon className="size-8 text-white" />
        </div>
        <h1 className="text-3xl font-bold text-white">{title}</h1>
      </div>
      <p className="text-gray-400">{description}</p>
      <div className="flex flex-wrap gap-2">
        {badges.map((badge) => (
          <span
            key={badge}
            className={mergeClasses(
              "flex items-center gap-1 rounded-full px-3 py-1 text-sm",
              badgeClassName,
            )}
          >
            <HiCheckBadge className="size-4" aria-hidden />
            {badge}
          </span>
        ))}
      </div>
    </div>
  );
}
