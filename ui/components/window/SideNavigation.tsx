import { useState, type ComponentType } from "react";
import { Link } from "@tanstack/react-router";
import { motion, type Variants } from "framer-motion";
import {
  HiChevronRight,
  HiOutlineHome,
  HiOutlineQuestionMarkCircle,
  HiOutlineUser,
  HiOutlineUserGroup,
} from "react-icons/hi2";
import { LuHistory } from "react-icons/lu";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { mergeClasses } from "@/utils/mergeClasses";

interface NavEntry {
  to: string;
  tooltip: string;
  icon: ComponentType<{ className?: string }>;
  className: string;
}

// Targets are written as users see them; route matching ignores case and a missing
// trailing slash.
export const NAV_GROUPS: NavEntry[][] = [
  [
    {
      to: "/",
      tooltip: "Home",
      icon: HiOutlineHome,
      className:
        "bg-slate-600/20 hover:bg-slate-400/20 text-slate-300 hover:border-slate-300/20",
    },
  ],
  [
    {
      to: "/ContextualHelp",
      tooltip: "Contextual Help",
      icon: HiOutlineQuestionMarkCircle,
      className:
        "bg-blue-600/20 hover:bg-green-300/20 text-blue-500 hover:border-green-300/20",
    },
    {
      to: "/Interviewee",
      tooltip: "Interviewee",
      icon: HiOutlineUserGroup,
      className:
        "bg-purple-600/20 hover:bg-purple-300/20 text-purple-500 hover:border-purple-300/20",
    },
  ],
  [
    {
      to: "/Sessions",
      tooltip: "Sessions",
      icon: LuHistory,
      className:
        "bg-yellow-600/20 hover:bg-yellow-300/20 text-yellow-500 hover:border-yellow-300/20",
    },
    {
      to: "/Profile",
      tooltip: "Profile",
      icon: HiOutlineUser,
      className:
        "rounded-full bg-white/20 hover:bg-white/20 text-white hover:border-white/20",
    },
  ],
];

export function SideNavItem({ to, tooltip, icon: Icon, className }: NavEntry) {
  return (
    <GlassLayout
      className={mergeClasses(
        "group flex size-8 items-center justify-center rounded-lg border border-transparent bg-white/10 hover:bg-purple-500/20",
        className,
      )}
    >
      {/* Written targets are matched loosely by the router, not by the typed route list. */}
      <Link
        to={to as "/"}
        title={tooltip}
        className="flex size-full items-center justify-center"
      >
        <Icon className="size-5 group-hover:text-purple-200" />
      </Link>
    </GlassLayout>
  );
}

const railVariants: Variants = {
  closed: { width: 16, height: 112, left: 0 },
  open: {
    width: 45,
    height: 250,
    left: 8,
    transition: {
      type: "spring",
      stiffness: 300,
      damping: 30,
      staggerChildren: 0.05,
    },
  },
};

const entriesVariants: Variants = {
  closed: { scale: 0, width: 0, height: 0, opacity: 0 },
  open: {
    scale: 1,
    width: "100%",
    height: "100%",
    opacity: 1,
    transition: { type: "spring", stiffness: 200, damping: 20 },
  },
};

const handleVariants: Variants = {
  closed: { opacity: 1, scale: 1, width: 16, height: 112, left: 0 },
  open: { opacity: 0, scale: 0, width: 0, height: 0 },
};

/** The hover rail on the main window's left edge. */
export function SideNavigation() {
  const [open, setOpen] = useState(false);
  return (
    <motion.nav
      aria-label="Main navigation"
      data-open={open}
      className="fixed top-1/2 z-50 -translate-y-1/2 overflow-hidden rounded-2xl bg-gray-900/50 px-1.5 py-3 shadow-2xl backdrop-blur-3xl"
      initial="closed"
      animate={open ? "open" : "closed"}
      variants={railVariants}
      onMouseEnter={() => setOpen(true)}
      onMouseLeave={() => setOpen(false)}
    >
      <motion.div
        variants={handleVariants}
        className="absolute top-0 flex items-center justify-center"
        aria-hidden
      >
        <HiChevronRight className="size-4 shrink-0 text-slate-200" />
      </motion.div>
      <motion.div
        variants={entriesVariants}
        className="flex flex-col items-center justify-between"
      >
        {NAV_GROUPS.map((group, index) => (
          <div key={index} className="flex flex-col items-center gap-2">
            {group.map((entry) => (
              <SideNavItem key={entry.to} {...entry} />
            ))}
          </div>
        ))}
      </motion.div>
    </motion.nav>
  );
}
