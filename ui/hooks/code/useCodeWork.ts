import { useCallback, useEffect, useRef, useState } from "react";
import type { CodeEntry } from "@/hooks/code/codeEntry";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { executeCode, type ExecuteRequest } from "@/hooks/code/useJudge0";
import { alertText } from "@/utils/alertText";
import { describeError } from "@/utils/describeError";

/**
 * What the user did to the entries, by id: edits, the chosen language, runs and their
 * results or failures. Held by the live page, so the work outlives the Code tab's panel,
 * and a run that ends while the tab is away lands on its entry all the same.
 */
export interface CodeWork {
  entries: Readonly<Record<number, CodeEntry>>;
  /** Sets `fields` on the stored copy of `entry` (made from `entry` when none is). */
  amend(entry: CodeEntry, fields: Partial<CodeEntry>): void;
  /** Runs code for `entry`; its result or failure is stored on that entry. */
  run(entry: CodeEntry, request: ExecuteRequest): void;
}

export function useCodeWork(): CodeWork {
  const [entries, setEntries] = useState<Record<number, CodeEntry>>({});
  const amend = useCallback(
    (entry: CodeEntry, fields: Partial<CodeEntry>) =>
      setEntries((current) => ({
        ...current,
        [entry.id]: { ...(current[entry.id] ?? entry), ...fields },
      })),
    [],
  );

  // Runs still waiting; they are given up when the page that owns the work goes away.
  const runs = useRef(new Set<AbortController>());
  useEffect(() => {
    const waiting = runs.current;
    return () => {
      for (const run of waiting) run.abort();
      waiting.clear();
    };
  }, []);

  const run = useCallback(
    (entry: CodeEntry, request: ExecuteRequest) => {
      const controller = new AbortController();
      runs.current.add(controller);
      amend(entry, { running: true, runFailure: undefined });
      executeCode(request, controller.signal)
        .then(
          (execResult) => {
            if (controller.signal.aborted) return;
            amend(entry, { running: false, execResult });
            useCodePanelTab.getState().setTab("execution");
          },
          (error: unknown) => {
            if (controller.signal.aborted) return;
            console.error("Code execution failed:", describeError(error));
            amend(entry, {
              running: false,
              runFailure: `The code could not be run: ${alertText(error, "the service did not answer")}`,
            });
          },
        )
        .finally(() => runs.current.delete(controller));
    },
    [amend],
  );

  return { entries, amend, run };
}
