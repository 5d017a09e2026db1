import { useCallback, useState } from "react";
import type { CodeEntry } from "@/hooks/code/codeEntry";

/**
 * The entries the user edited or ran, by id (0: code typed with no entry shown). Held
 * by the live page, so the work outlives the Code tab's panel.
 */
export interface CodeWork {
  entries: Readonly<Record<number, CodeEntry>>;
  /** Stores the entry `id` as `change` makes it from the stored one (if any). */
  update(id: number, change: (saved: CodeEntry | undefined) => CodeEntry): void;
}

export function useCodeWork(): CodeWork {
  const [entries, setEntries] = useState<Record<number, CodeEntry>>({});
  const update = useCallback(
    (id: number, change: (saved: CodeEntry | undefined) => CodeEntry) =>
      setEntries((current) => ({ ...current, [id]: change(current[id]) })),
    [],
  );
  return { entries, update };
}
