import { Fragment } from "react";
import "highlight.js/styles/github-dark.css";
import "./markdown.css";
import { MarkdownErrorBoundary } from "./MarkdownErrorBoundary";
import { PlainText } from "./PlainText";
import { useDrawnMarkdown } from "./useDrawnMarkdown";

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
 * The text as the worker last drew it. Until it answers for the newest text, the
 * drawing of an earlier one is shown with the new end as it is; a text drawn in no
 * other way is shown as it is.
 */
function MarkdownBlocks({ content }: MarkdownProps) {
  const drawing = useDrawnMarkdown(content);
  if (drawing.kind !== "drawn" || !content.startsWith(drawing.content))
    return <PlainText text={content} />;
  const rest = content.slice(drawing.content.length);
  return (
    <>
      {drawing.blocks.map((element, index) => (
        <Fragment key={index}>{element}</Fragment>
      ))}
      {rest && <PlainText key="rest" text={rest} />}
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
