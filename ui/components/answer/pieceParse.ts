import type { Nodes } from "mdast";
import { fromMarkdown } from "mdast-util-from-markdown";

// What the block splitter (markdownBlocks.ts) cannot tell from a line alone, answered by
// a parse of the piece so far. Whether an indented fence or a blank line belongs to a
// list item depends on the item's width and on whether an earlier line closed the item.

/**
 * What the last line of a text is when it looks like a code fence: "top" when it opens
 * a fenced block outside every container, "nested" when it opens one inside a list
 * item or quote, "other" when it closes one or is not a fence at all.
 */
export type FenceRole = "top" | "nested" | "other";

function someNode(node: Nodes, test: (node: Nodes) => boolean): boolean {
  return (
    test(node) ||
    ("children" in node && node.children.some((c) => someNode(c, test)))
  );
}

export function fenceRoleOfLastLine(text: string): FenceRole {
  const line = text.split("\n").length;
  const tree = fromMarkdown(text);
  const last = tree.children.at(-1);
  if (last?.type === "code" && last.position?.start.line === line) return "top";
  const opens = (node: Nodes) =>
    node.type === "code" && node.position?.start.line === line;
  return someNode(tree, opens) ? "nested" : "other";
}

/** Whether a code block of `text` runs on to its end (a fence still open). */
export function endsInsideCode(text: string): boolean {
  const runsToEnd = (node: Nodes) =>
    node.type === "code" && node.position?.end.offset === text.length;
  return someNode(fromMarkdown(text), runsToEnd);
}

/** Keeps the answers for one growing text, which asks about the same pieces again. */
export class PieceParses {
  private roles = new Map<string, FenceRole>();
  private codeEnds = new Map<string, boolean>();

  fenceRole(text: string): FenceRole {
    return remembered(this.roles, text, fenceRoleOfLastLine);
  }

  endsInsideCode(text: string): boolean {
    return remembered(this.codeEnds, text, endsInsideCode);
  }
}

function remembered<T>(
  known: Map<string, T>,
  text: string,
  answer: (text: string) => T,
): T {
  let value = known.get(text);
  if (value === undefined) {
    // Pieces of earlier versions of the text are not asked about again: keep few.
    if (known.size >= 64) known.clear();
    value = answer(text);
    known.set(text, value);
  }
  return value;
}
