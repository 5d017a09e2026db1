import { memo } from "react";
import { hastToReact } from "./hastToReact";
import type { ParsedBlock } from "./markdownToHast";
import { PlainText } from "./PlainText";

// Memoised on the block, which stays the same object while the answer grows: a
// finished block's elements are made once, and a long answer's kept pieces cost next
// to nothing when the last one changes.

/** One piece of a drawn answer: its block, then its newest end, not parsed yet. */
export const DrawnPiece = memo(function DrawnPiece({
  block,
  rest,
}: {
  block: ParsedBlock;
  rest: string;
}) {
  return (
    <>
      {block.tree ? hastToReact(block.tree) : <PlainText text={block.source} />}
      {rest && <PlainText text={rest} />}
    </>
  );
});
