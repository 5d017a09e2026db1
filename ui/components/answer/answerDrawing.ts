import { createElement, Fragment, type ReactElement } from "react";
import type { ParseJob } from "./answerJobs";
import type { ParseOutcome } from "./answerParser";
import { hastToReact } from "./hastToReact";
import type { ParsedBlock } from "./markdownToHast";
import { PlainText } from "./PlainText";

/** What a markdown text shows, from the worker's latest outcome for it. */
export type Drawing =
  /** No outcome yet: the text shows as it is. */
  | { kind: "waiting" }
  /** The pieces of `content` as elements; `behind` when its end is not parsed yet. */
  | { kind: "drawn"; content: string; blocks: ReactElement[]; behind: boolean }
  /** Too many elements: shown as it is, until a later text fits. */
  | { kind: "too-large" }
  /** The parse ran out of time or failed: the text stays as it is from now on. */
  | { kind: "plain" };

function elementOf(block: ParsedBlock): ReactElement {
  return block.tree
    ? hastToReact(block.tree)
    : createElement(PlainText, { text: block.source });
}

/**
 * Turns the worker's replies for one text into elements, on the page's thread. Keeps
 * the elements of the pieces the worker sent, as the worker sends each piece only once.
 */
export class AnswerDrawing {
  private elements = new Map<number, ReactElement>();

  apply(outcome: ParseOutcome, job: ParseJob): Drawing {
    if ("plain" in outcome)
      return outcome.plain === "too-large"
        ? { kind: "too-large" }
        : { kind: "plain" };
    const elements = new Map<number, ReactElement>();
    const blocks: ReactElement[] = [];
    for (const { key, block, rest } of outcome.pieces) {
      const element = block ? elementOf(block) : this.elements.get(key);
      // The worker sends each piece whole once, and its replies arrive in order: a
      // piece never sent would be a fault of this code, not of the answer.
      if (!element) return { kind: "plain" };
      elements.set(key, element);
      blocks.push(
        rest
          ? createElement(
              Fragment,
              null,
              element,
              createElement(PlainText, { text: rest }),
            )
          : element,
      );
    }
    this.elements = elements;
    return {
      kind: "drawn",
      content: job.content,
      blocks,
      behind: outcome.behind,
    };
  }
}
