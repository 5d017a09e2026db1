import { useEffect, useState } from "react";
import type { DrawnPiece } from "./answerDrawing";

/**
 * Nodes of the element tree added to the page in one frame: what it lays out in about
 * twenty milliseconds (an ordinary answer of 32 KB makes about 4,300).
 */
export const PART_NODES = 400;

/** Where the part that starts at piece `from` ends: at least one piece, then the budget. */
export function partEnd(pieces: readonly DrawnPiece[], from: number): number {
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
 * The rest follow a part per frame (a frame lays out what changed since the one
 * before), so that a long answer drawn anew (finished, or opened from the history)
 * never holds the page for its whole layout.
 */
export function useDrawnParts(pieces: readonly DrawnPiece[]): number {
  const [drawn, setDrawn] = useState(0);
  const shown = partEnd(pieces, Math.min(drawn, pieces.length));
  useEffect(() => {
    if (shown === drawn) return;
    const frame = requestAnimationFrame(() => setDrawn(shown));
    return () => cancelAnimationFrame(frame);
  }, [shown, drawn]);
  return shown;
}
