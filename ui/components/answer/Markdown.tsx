import "highlight.js/styles/github-dark.css";
import "./markdown.css";
import { DrawnPiece } from "./DrawnPiece";
import { MarkdownErrorBoundary } from "./MarkdownErrorBoundary";
import { PlainText } from "./PlainText";
import { useDrawnMarkdown } from "./useDrawnMarkdown";
import { useDrawnParts } from "./useDrawnParts";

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
  const waiting =
    pieces
      .slice(shown)
      .map(({ block, rest }) => block.source + rest)
      .join("") + content.slice(drawing.content.length);
  return (
    <>
      {pieces.slice(0, shown).map(({ block, rest }, index) => (
        <DrawnPiece key={index} block={block} rest={rest} />
      ))}
      {waiting && <PlainText key="waiting" text={waiting} />}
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
