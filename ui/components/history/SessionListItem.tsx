import {
  HiChevronRight,
  HiQuestionMarkCircle,
  HiUserGroup,
} from "react-icons/hi2";
import type { SessionEntry } from "@/hooks/sessions/sessionTypes";
import { formatDate } from "@/utils/formatDate";

/** One past session; the caller decides which details open on click. */
export function SessionListItem({
  session,
  onOpen,
}: {
  session: SessionEntry;
  onOpen: () => void;
}) {
  const isInterview = session.module === "interviewee";
  const Icon = isInterview ? HiUserGroup : HiQuestionMarkCircle;
  return (
    <button
      type="button"
      onClick={onOpen}
      className="flex h-20 w-full shrink-0 items-center gap-4 rounded-xl bg-purple-500/20 px-3 text-left shadow-lg transition-all duration-200 hover:animate-pulse"
    >
      <span className="flex size-16 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br from-purple-600 to-blue-600">
        <Icon className="size-8 text-white" aria-hidden />
      </span>
      <span className="flex flex-1 flex-col">
        <span className="font-semibold text-white">
          {isInterview ? "Interviewee Session" : "Contextual Help"}
        </span>
        <span className="text-sm text-gray-300">
          {formatDate(session.timestamp, "YYYY-MM-DD HH:mm")}
        </span>
      </span>
      <HiChevronRight className="size-6 text-white/70" aria-hidden />
    </button>
  );
}
