import { Fragment, useEffect, useState } from "react";
import "highlight.js/styles/github-dark.css";
import "./markdown.css";
import { MarkdownBlockCache } from "./MarkdownBlockCache";
import { MarkdownErrorBoundary } from "./MarkdownErrorBoundary";
import { PlainText } from "./PlainText";

/**
 * Longer texts are shown as they are: a text that cannot be cut into pieces (see
 * markdownBlocks.ts) is parsed whole for every streamed piece, and this bounds that.
 */
export const MAX_MARKDOWN_LENGTH = 32 * 1024;

export interface MarkdownProps {
  /** The markdown text. */
  content: string;
}

// A text that stopped growing is parsed to its end after this long.
const SETTLE_MS = 300;

function MarkdownBlocks({ content }: MarkdownProps) {
  // Not state of what is shown: only the parsed pieces, kept for the next render.
  const [cache] = useState(() => new MarkdownBlockCache());
  const [settled, setSettled] = useState<string | null>(null);
  const blocks = cache.render(content, settled === content);
  const behind = cache.behind;
  useEffect(() => {
    if (!behind) return;
    const timer = setTimeout(() => setSettled(content), SETTLE_MS);
    return () => clearTimeout(timer);
  }, [behind, content]);
  return blocks.map((element, index) => (
    <Fragment key={index}>{element}</Fragment>
  ));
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
