import type { ReactElement } from "react";
import ReactMarkdown, { type Options } from "react-markdown";
import rehypeAutolinkHeadings from "rehype-autolink-headings";
import rehypeHighlight from "rehype-highlight";
import rehypeRaw from "rehype-raw";
import rehypeSanitize from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import { continueHeadingIds, markUnnamedHeadings } from "./headingIds";

// One highlighter for every answer: rehype-highlight builds a fresh highlight.js instance
// per use, which compiles each language's grammar again on its first block. Shared, the
// grammars are compiled once per page.
const highlightCode = rehypeHighlight();
const sharedHighlight = () => highlightCode;

export interface RenderedBlock {
  element: ReactElement;
  /** Texts of the headings that got a generated id, in order. */
  headings: string[];
}

/**
 * One markdown text as elements: plain CommonMark (no remark plugin), raw HTML parsed
 * and then sanitised with the default (GitHub) schema, headings slugged and wrapped in
 * links to themselves, fenced code highlighted with lowlight's common languages and no
 * guessing. Addresses pass react-markdown's default filter, which empties script
 * schemes. `earlierHeadings` continues the heading numbering of the pieces before.
 */
export function renderMarkdown(
  source: string,
  earlierHeadings: readonly string[] = [],
): RenderedBlock {
  const headings: string[] = [];
  const rehypePlugins: Options["rehypePlugins"] = [
    rehypeRaw,
    rehypeSanitize,
    markUnnamedHeadings,
    rehypeSlug,
    [continueHeadingIds, { earlier: earlierHeadings, named: headings }],
    [rehypeAutolinkHeadings, { behavior: "wrap" }],
    sharedHighlight,
  ];
  // react-markdown's synchronous component is a plain function of its options; called
  // here, its result can be kept and handed to React again unchanged.
  const element = ReactMarkdown({ children: source, rehypePlugins });
  return { element, headings };
}
