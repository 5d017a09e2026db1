import { useEffect, useState } from "react";
import type { DrawnPiece } from "./answerDrawing";

/**
 * Nodes of the element tree added to the page in one task: about what it lays out in
 * a few tens of milliseconds on a slow machine.
 */
export const PART_NODES = 2000;

/** Where the part that starts at piece `from` ends: at least one piece, then the budget. */
function partEnd(pieces: readonly DrawnPiece[], from: number): number {
  let end = from;
  let nodes = 0;
  while (
    end < pieces.length &&
    (end === from || nodes + pieces[end].block.nodes <= PART_NODES)
  ) {
    nodes += pieces[end].block.nodes;
    end++;
  }
  return end;
}

/**
 * How many of an answer's pieces to draw now: those drawn before, and one more part.
 * The rest follow a part per task, so that a long answer drawn anew (finished, or
 * opened from the history) never holds the page for its whole layout.
 */
export function useDrawnParts(pieces: readonly DrawnPiece[]): number {
  const [drawn, setDrawn] = useState(0);
  const shown = partEnd(pieces, Math.min(drawn, pieces.length));
  useEffect(() => {
    if (shown === drawn) return;
    const timer = setTimeout(() => setDrawn(shown), 0);
    return () => clearTimeout(timer);
  }, [shown, drawn]);
  return shown;
}
