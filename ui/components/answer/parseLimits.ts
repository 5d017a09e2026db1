/**
 * Whether a markdown text would cost the parser and the page far more than its length,
 * found without parsing it. Answers nest a few levels and mark a few words; thousands
 * of levels take the parser seconds and overflow the stack of the steps that walk the
 * tree, and thousands of unmatched emphasis or bracket marks in one paragraph, or of
 * underlined (setext) headings, take it time that grows with their square.
 */

import { closesFence, type Fence, openingFence } from "./fences";

/**
 * Nesting levels: quote and list markers opening one line (with its indentation), open
 * HTML elements, emphasis.
 */
export const MAX_NESTING = 32;
/** Emphasis, code and bracket marks in one paragraph, outside fenced code. */
export const MAX_INLINE_MARKS = 1000;
/** Lines that may underline a heading. */
export const MAX_UNDERLINES = 200;

// One container marker, after any indentation; matched from where the last one ended.
const CONTAINER_MARKER = /[ \t]*(?:>|(?:[-+*]|\d{1,9}[.)])(?=[ \t]|$))/y;
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9-]*)[^<>]*?(\/?)>/g;
const INLINE_MARK = /\*+|_+|`+|[[\]]/g;
// What may hide a fence line inside a longer construct: a tag opening an HTML block,
// a link definition whose title runs over lines.
const MAY_HIDE_FENCE = /<[A-Za-z!?/]|\]:/;
const UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;
const VOID_ELEMENTS = new Set([
  "area",
  "base",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "link",
  "meta",
  "param",
  "source",
  "track",
  "wbr",
]);

/** Markers opening the line, and the levels its indentation may stand for. */
function containerDepth(line: string): number {
  let depth = 0;
  CONTAINER_MARKER.lastIndex = 0;
  while (CONTAINER_MARKER.test(line)) depth++;
  // A list item nests one deeper per two columns of indentation at least.
  return depth === 0 ? 0 : depth + Math.floor(/^ */.exec(line)![0].length / 2);
}

function elementDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  for (const [, closing, name, selfClosing] of text.matchAll(TAG)) {
    if (closing) depth = Math.max(0, depth - 1);
    else if (!selfClosing && !VOID_ELEMENTS.has(name.toLowerCase()))
      deepest = Math.max(deepest, ++depth);
  }
  return deepest;
}

/** Looks at the lines: container depth, and the inline marks of each paragraph. */
function linesExceed(text: string): boolean {
  let marks = 0; // in the current paragraph
  let underlines = 0;
  let fence: Fence | null = null;
  // Code is skipped only in fences certainly at the top level: flush left, and before
  // anything that could make a fence line part of something else.
  let fencesCertain = true;
  for (const line of text.split("\n")) {
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      continue;
    }
    if (fencesCertain) {
      fence = openingFence(line);
      if (fence?.indent === 0) continue;
      fence = null;
      if (MAY_HIDE_FENCE.test(line)) fencesCertain = false;
    }
    if (containerDepth(line) > MAX_NESTING) return true;
    if (line.trim() === "") marks = 0;
    if (UNDERLINE.test(line) && ++underlines > MAX_UNDERLINES) return true;
    for (const [mark] of line.matchAll(INLINE_MARK)) {
      // A run of emphasis marks may open one emphasis per pair.
      if (mark.length > 2 * MAX_NESTING || ++marks > MAX_INLINE_MARKS)
        return true;
    }
  }
  return false;
}

export function exceedsParseLimits(text: string): boolean {
  return elementDepth(text) > MAX_NESTING || linesExceed(text);
}
