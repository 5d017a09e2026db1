import "highlight.js/styles/github-dark.css";
import "./markdown.css";
import { DrawnPiece } from "./DrawnPiece";
import { MarkdownErrorBoundary } from "./MarkdownErrorBoundary";
import { PlainText } from "./PlainText";
import { useDrawnMarkdown } from "./useDrawnMarkdown";
import { partEnd, useDrawnParts } from "./useDrawnParts";

/**
 * Longer texts are shown as they are: a text that cannot be cut into pieces (see
 * markdownBlocks.ts) is parsed whole for every streamed piece, and this bounds that.
 */
export const MAX_MARKDOWN_LENGTH = 32 * 1024;

export interface MarkdownProps {
  /** The markdown text. */
  content: string;
}

/**
 * The text as the worker last drew it, a part at a time (see useDrawnParts.ts). Until
 * the worker answers for the newest text, the drawing of an earlier one is shown with
 * the new end as it is; a text drawn in no other way is shown as it is.
 */
function MarkdownBlocks({ content }: MarkdownProps) {
  const drawing = useDrawnMarkdown(content);
  const pieces = drawing.kind === "drawn" ? drawing.pieces : [];
  const shown = useDrawnParts(pieces);
  if (drawing.kind !== "drawn" || !content.startsWith(drawing.content))
    return <PlainText text={content} />;
  // The pieces still to draw, as they are, one text per part: drawing a part removes
  // its text and leaves the others' alone.
  const waiting: { start: number; text: string }[] = [];
  for (let start = shown; start < pieces.length;) {
    const end = partEnd(pieces, start);
    const text = pieces
      .slice(start, end)
      .map(({ block, rest }) => block.source + rest)
      .join("");
    waiting.push({ start, text });
    start = end;
  }
  const newEnd = content.slice(drawing.content.length);
  return (
    <>
      {pieces.slice(0, shown).map(({ block, rest }, index) => (
        <DrawnPiece key={index} block={block} rest={rest} />
      ))}
      {waiting.map(({ start, text }) => (
        <PlainText key={`waiting-${start}`} text={text} />
      ))}
      {newEnd && <PlainText key="new-end" text={newEnd} />}
    </>
  );
}

/** A markdown text (an answer, a transcript line) drawn as elements. */
export function Markdown({ content }: MarkdownProps) {
  return (
    <div className="tavik-markdown">
      <MarkdownErrorBoundary text={content}>
        {content.length > MAX_MARKDOWN_LENGTH ? (
          <PlainText text={content} />
        ) : (
          <MarkdownBlocks content={content} />
        )}
      </MarkdownErrorBoundary>
    </div>
  );
}
