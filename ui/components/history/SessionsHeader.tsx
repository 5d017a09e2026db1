import { HiQuestionMarkCircle, HiUserGroup } from "react-icons/hi2";
import { MdHistory } from "react-icons/md";
import { AnimatedToggle } from "@/components/form/AnimatedToggle";
import {
  useSessionsTabStore,
  type SessionsTab,
} from "@/hooks/history/sessionsTab.store";

const TABS: readonly [SessionsTab, SessionsTab] = ["interviewee", "help"];

export function SessionsHeader() {
  const tab = useSessionsTabStore((state) => state.tab);
  const setTab = useSessionsTabStore((state) => state.setTab);
  return (
    <div className="grid grid-cols-3 items-center">
      <div className="flex items-center gap-2">
        <MdHistory className="size-7 text-purple-300" aria-hidden />
        <h1 className="bg-gradient-to-r from-purple-400 to-pink-400 bg-clip-text text-2xl font-bold text-transparent">
          Sessions
        </h1>
      </div>
      <div className="w-80 justify-self-center">
        <AnimatedToggle
          values={TABS}
          value={tab}
          onChange={setTab}
          renderLeft={() => (
            <span className="flex items-center gap-2 text-sm text-white">
              <HiUserGroup className="size-5" aria-hidden />
              Interviewee
            </span>
          )}
          renderRight={() => (
            <span className="flex items-center gap-2 text-sm text-white">
              <HiQuestionMarkCircle className="size-5" aria-hidden />
              Contextual Help
            </span>
          )}
        />
      </div>
      <div />
    </div>
  );
}
