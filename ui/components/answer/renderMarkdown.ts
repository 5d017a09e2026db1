import { createElement, type ReactElement } from "react";
import ReactMarkdown, { type Components, type Options } from "react-markdown";
import rehypeAutolinkHeadings from "rehype-autolink-headings";
import rehypeHighlight from "rehype-highlight";
import rehypeRaw from "rehype-raw";
import rehypeSanitize from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import { AnswerLink } from "./AnswerLink";
import { continueHeadingIds, markUnnamedHeadings } from "./headingIds";
import { exceedsParseLimits } from "./parseLimits";
import { PlainText } from "./PlainText";

// One highlighter for every answer: rehype-highlight builds a fresh highlight.js instance
// per use, which compiles each language's grammar again on its first block. Shared, the
// grammars are compiled once per page.
const highlightCode = rehypeHighlight();
const sharedHighlight = () => highlightCode;

const components: Components = { a: AnswerLink };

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
 * Links never navigate the page (see AnswerLink). A text beyond the parse
 * limits (see parseLimits.ts) is shown as plain text.
 */
export function renderMarkdown(
  source: string,
  earlierHeadings: readonly string[] = [],
): RenderedBlock {
  const headings: string[] = [];
  if (exceedsParseLimits(source))
    return { element: createElement(PlainText, { text: source }), headings };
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
  const element = ReactMarkdown({
    children: source,
    rehypePlugins,
    components,
  });
  return { element, headings };
}
