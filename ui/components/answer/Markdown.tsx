import { Fragment, useState } from "react";
import "highlight.js/styles/github-dark.css";
import "./markdown.css";
import { MarkdownBlockCache } from "./MarkdownBlockCache";

export interface MarkdownProps {
  /** The markdown text. */
  content: string;
}

/** A markdown text (an answer, a transcript line) drawn as elements. */
export function Markdown({ content }: MarkdownProps) {
  // Not state of what is shown: only the parsed pieces, kept for the next render.
  const [cache] = useState(() => new MarkdownBlockCache());
  const blocks = cache.render(content);
  return (
    <div className="tavik-markdown">
      {blocks.map((element, index) => (
        <Fragment key={index}>{element}</Fragment>
      ))}
    </div>
  );
}
