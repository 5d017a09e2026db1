import { createElement, type ReactElement } from "react";
import { hastToReact } from "./hastToReact";
import { markdownToHast } from "./markdownToHast";
import { PlainText } from "./PlainText";

/**
 * One markdown text parsed and drawn on the calling thread, as one whole parse: what
 * the answer worker's pieces must add up to. For tests and benchmarks; the page parses
 * in the worker (see answerParser.ts).
 */
export function renderMarkdown(
  source: string,
  earlierHeadings: readonly string[] = [],
): ReactElement {
  const { tree } = markdownToHast(source, earlierHeadings);
  return tree ? hastToReact(tree) : createElement(PlainText, { text: source });
}
