import { useEffect, useRef, useState } from "react";
import {
  HiChevronDown,
  HiChevronUp,
  HiClipboard,
  HiCodeBracket,
  HiArrowDownTray,
} from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";
import type { CodeEntry } from "@/hooks/code/codeEntry";
import {
  INITIAL_NAVIGATION,
  canGoNext,
  canGoPrevious,
  goNext,
  goPrevious,
  shownIndex,
  toggleNewest,
} from "./navigation";

export interface CodeNavigatorProps {
  /** The entry shown, or null when there is none. */
  code: CodeEntry | null;
  /** How many entries there are. */
  length: number;
  copy: () => void;
  download: () => void;
  /** Called with the index of the entry to show whenever it changes. */
  onIndexChange: (index: number) => void;
}

const iconButton =
  "btn btn-ghost btn-sm btn-square text-purple-100 disabled:bg-transparent disabled:opacity-40";

/** The code panel's header: moving between the generated pieces, copy and download. */
export function CodeNavigator({
  code,
  length,
  copy,
  download,
  onIndexChange,
}: CodeNavigatorProps) {
  const [navigation, setNavigation] = useState(INITIAL_NAVIGATION);
  const index = shownIndex(navigation, length);
  const hasEntries = length > 0;

  const onIndexChangeRef = useRef(onIndexChange);
  useEffect(() => {
    onIndexChangeRef.current = onIndexChange;
  });
  // A new index (stepping, following a new message, the first message) shows its entry.
  useEffect(() => {
    if (hasEntries) onIndexChangeRef.current(index);
  }, [index, hasEntries]);

  return (
    <div className="grid h-12 shrink-0 grid-cols-4 items-center rounded-xl bg-purple-500/20 px-3 backdrop-blur-md">
      <div className="flex items-center gap-2 text-purple-200">
        <HiCodeBracket className="size-5" />
        <span className="text-sm font-semibold">Generated Code</span>
      </div>
      <div className="col-span-2 flex items-center justify-center gap-2">
        <button
          type="button"
          aria-label="Previous code"
          className={iconButton}
          disabled={!canGoPrevious(navigation, length)}
          onClick={() => setNavigation((s) => goPrevious(s, length))}
        >
          <HiChevronUp className="size-5" />
        </button>
        <span
          data-testid="code-time"
          className="badge badge-sm border-none bg-purple-900/60 whitespace-nowrap text-purple-100"
        >
          {code ? code.timestamp.toLocaleString() : "No code yet"}
        </span>
        <button
          type="button"
          aria-label="Next code"
          className={iconButton}
          disabled={!canGoNext(navigation, length)}
          onClick={() => setNavigation((s) => goNext(s, length))}
        >
          <HiChevronDown className="size-5" />
        </button>
        <button
          type="button"
          aria-pressed={navigation.followNewest}
          className={mergeClasses(
            "btn btn-xs border-none text-white",
            navigation.followNewest ? "bg-green-600" : "bg-gray-500",
          )}
          onClick={() => setNavigation((s) => toggleNewest(s, length))}
        >
          Newest
        </button>
      </div>
      <div className="flex items-center justify-end gap-2">
        <button
          type="button"
          aria-label="Copy code"
          className={iconButton}
          disabled={!code}
          onClick={copy}
        >
          <HiClipboard className="size-5" />
        </button>
        <button
          type="button"
          className="btn btn-sm border-none bg-green-600 text-white disabled:bg-green-900/50"
          disabled={!code}
          onClick={download}
        >
          <HiArrowDownTray className="size-4" />
          Download
        </button>
      </div>
    </div>
  );
}
