/**
 * Splits a markdown text into top-level pieces that parse the same on their own as
 * inside the whole text, so that a growing answer can keep the pieces it has finished
 * and parse again only its tail.
 *
 * A cut is made only at a blank line that certainly closes every open block: outside
 * fenced code, and before a line that starts flush left and is not a list marker (an
 * indented line or a marker could continue a list or an indented code block). Raw HTML
 * can pair tags across blank lines, so no cut is made after the first line that might
 * hold a tag; a link reference definition can serve links anywhere, so a text holding
 * one is never cut.
 */

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const LIST_MARKER = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const LINK_DEFINITION = /^ {0,3}\[(?:[^\]\\]|\\.)+\]:/;
const TAG_START = /<[A-Za-z!?/]/;
const CODE_SPAN = /(`+)(?:(?!\1)[^`]|`(?!`))*?\1(?!`)/g;

interface Fence {
  char: string;
  length: number;
}

function openingFence(line: string): Fence | null {
  const match = FENCE_OPEN.exec(line);
  if (!match) return null;
  const [, run, info] = match;
  // A backtick fence may not carry a backtick in its info word.
  if (run[0] === "`" && info.includes("`")) return null;
  return { char: run[0], length: run.length };
}

function closesFence(line: string, fence: Fence): boolean {
  const match = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
  return (
    match !== null &&
    match[1][0] === fence.char &&
    match[1].length >= fence.length
  );
}

function mayHoldTag(line: string): boolean {
  return TAG_START.test(line.replace(CODE_SPAN, ""));
}

function isBlank(line: string): boolean {
  return line.trim() === "";
}

/** The pieces of `text`, in order; joined they give back the text exactly. */
export function splitMarkdownBlocks(text: string): string[] {
  const lines = text.split("\n");
  let fence: Fence | null = null;
  for (const line of lines) {
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      continue;
    }
    fence = openingFence(line);
    if (!fence && LINK_DEFINITION.test(line)) return [text];
  }

  const blocks: string[] = [];
  let start = 0; // offset of the current piece
  let offset = 0; // offset of the current line
  fence = null;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const next = lines[i + 1];
    const lineEnd = offset + line.length + 1;
    if (fence) {
      if (closesFence(line, fence)) fence = null;
    } else if ((fence = openingFence(line))) {
      // Inside the fence nothing is a cut, nor a tag.
    } else if (mayHoldTag(line)) {
      break;
    } else if (
      isBlank(line) &&
      next !== undefined &&
      !isBlank(next) &&
      !/^[ \t]/.test(next) &&
      !LIST_MARKER.test(next) &&
      lineEnd > start
    ) {
      blocks.push(text.slice(start, lineEnd));
      start = lineEnd;
    }
    offset = lineEnd;
  }
  blocks.push(text.slice(start));
  return blocks;
}
