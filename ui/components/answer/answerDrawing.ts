import type { ParseJob } from "./answerJobs";
import type { ParseOutcome } from "./answerParser";
import type { ParsedBlock } from "./markdownToHast";

/** One piece as drawn: its parsed block, and maybe its newest end, not parsed yet. */
export interface DrawnPiece {
  block: ParsedBlock;
  rest: string;
}

/** What a markdown text shows, from the worker's latest outcome for it. */
export type Drawing =
  /** No outcome yet: the text shows as it is. */
  | { kind: "waiting" }
  /** The pieces of `content`; `behind` when its end is not parsed yet. */
  | { kind: "drawn"; content: string; pieces: DrawnPiece[]; behind: boolean }
  /** Too many elements: shown as it is, until a later text fits. */
  | { kind: "too-large" }
  /** The parse ran out of time or failed: the text stays as it is from now on. */
  | { kind: "plain" };

/**
 * Turns the worker's replies for one text into pieces to draw. Keeps the blocks the
 * worker sent, as it sends each block only once; a kept block is the same object in
 * every drawing, so its elements are made once.
 */
export class AnswerDrawing {
  private blocks = new Map<number, ParsedBlock>();

  apply(outcome: ParseOutcome, job: ParseJob): Drawing {
    if ("plain" in outcome)
      return outcome.plain === "too-large"
        ? { kind: "too-large" }
        : { kind: "plain" };
    const blocks = new Map<number, ParsedBlock>();
    const pieces: DrawnPiece[] = [];
    for (const { key, block: sent, rest } of outcome.pieces) {
      const block = sent ?? this.blocks.get(key);
      // The worker sends each block once, and its replies arrive in order: a block
      // never sent would be a fault of this code, not of the answer.
      if (!block) return { kind: "plain" };
      blocks.set(key, block);
      pieces.push({ block, rest });
    }
    this.blocks = blocks;
    return {
      kind: "drawn",
      content: job.content,
      pieces,
      behind: outcome.behind,
    };
  }
}
