import { closesFence, type Fence, openingFence } from "./fences";
import { PieceParses } from "./pieceParse";

/**
 * Splits a markdown text into top-level pieces that parse the same on their own as
 * inside the whole text, so that a growing answer can keep the pieces it has finished
 * and parse again only its tail.
 *
 * A cut is made only at a blank line that certainly closes every open block: outside
 * fenced code, and before a line that starts flush left and is not a list marker (an
 * indented line or a marker could continue a list or an indented code block). Raw HTML
 * can pair tags across blank lines, so no cut is made after the first line that might
 * hold a tag; a link reference definition can serve links anywhere, also from inside a
 * quote or a list item, so a text holding one is never cut.
 *
 * A fence flush left, or indented while no list item can be open, is certainly at the
 * top level. An indented fence after a list marker may open, close or continue a fence
 * inside the item, or open one at the top level after the item ended: a parse of the
 * piece so far decides, as it does whether a blank line after a list item still lies
 * inside a fence of the item (see pieceParse.ts).
 */

const LIST_MARKER = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const LIST_ITEM = /^ {0,3}(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
// Quote and list markers, then the bracket that may open a definition's label.
const DEFINITION_START =
  /^(?:[ \t]*(?:>|(?:[-+*]|\d{1,9}[.)])(?=[ \t])))*[ \t]*(?=\[)/;
// A label (no bare bracket, up to 999 characters, line breaks allowed), then a colon.
const DEFINITION = /^\[(?:[^[\]\\]|\\[\s\S]){1,999}\]:/;
const TAG_START = /<[A-Za-z!?/]/;
const CODE_SPAN = /(`+)(?:(?!\1)[^`]|`(?!`))*?\1(?!`)/g;

function mayHoldTag(line: string): boolean {
  return TAG_START.test(line.replace(CODE_SPAN, ""));
}

function isBlank(line: string): boolean {
  return line.trim() === "";
}

function indentOf(line: string): number {
  return /^ */.exec(line)![0].length;
}

/** Whether a link reference definition may start on the line at `offset` of `text`. */
function mayDefineLink(text: string, offset: number, line: string): boolean {
  const prefix = DEFINITION_START.exec(line);
  if (!prefix) return false;
  const at = offset + prefix[0].length;
  return DEFINITION.test(text.slice(at, at + 1004));
}

/**
 * The pieces of `text`, in order; joined they give back the text exactly. `parses`
 * keeps the answers of the parses between calls for a growing text.
 */
export function splitMarkdownBlocks(
  text: string,
  parses: PieceParses = new PieceParses(),
): string[] {
  const lines = text.split("\n");
  const blocks: string[] = [];
  let start = 0; // offset of the current piece
  let offset = 0; // offset of the current line
  let cutting = true; // false once a line may hold a tag
  let topFence: Fence | null = null;
  let itemFence: Fence | null = null; // a fence inside a list item
  let itemSeen = false; // a list item may be open
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const next = lines[i + 1];
    const lineEnd = offset + line.length + 1;
    if (!cutting) {
      // Fences are no longer followed here: a tag may have opened an HTML block.
      if (mayDefineLink(text, offset, line)) return [text];
    } else if (topFence) {
      if (closesFence(line, topFence)) topFence = null;
    } else if (
      itemFence &&
      (isBlank(line) ||
        (indentOf(line) >= itemFence.indent && !closesFence(line, itemFence)))
    ) {
      // Code of the item's fence, certainly: indented at least as far as the fence,
      // so still inside the item, and not a closing line.
    } else {
      itemFence = null;
      const fence = openingFence(line);
      if (fence) {
        // The last line, maybe still growing, is asked about once it is finished:
        // nothing follows it that its role could change.
        const role =
          fence.indent === 0 || !itemSeen
            ? "top"
            : next === undefined
              ? "other"
              : parses.fenceRole(text.slice(start, offset + line.length));
        if (role === "top") topFence = fence;
        else if (role === "nested") itemFence = fence;
      } else if (mayDefineLink(text, offset, line)) {
        return [text];
      } else if (mayHoldTag(line)) {
        cutting = false;
      } else if (LIST_ITEM.test(line)) {
        itemSeen = true;
      } else if (
        isBlank(line) &&
        next !== undefined &&
        !isBlank(next) &&
        !/^[ \t]/.test(next) &&
        !LIST_MARKER.test(next) &&
        !(itemSeen && parses.endsInsideCode(text.slice(start, lineEnd)))
      ) {
        blocks.push(text.slice(start, lineEnd));
        start = lineEnd;
        itemSeen = false;
      }
    }
    offset = lineEnd;
  }
  blocks.push(text.slice(start));
  return blocks;
}
