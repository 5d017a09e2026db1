import type { Nodes, Root } from "hast";
import { urlAttributes } from "html-url-attributes";
import { defaultUrlTransform } from "react-markdown";
import rehypeAutolinkHeadings from "rehype-autolink-headings";
import rehypeHighlight from "rehype-highlight";
import rehypeRaw from "rehype-raw";
import rehypeSanitize from "rehype-sanitize";
import rehypeSlug from "rehype-slug";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { visit } from "unist-util-visit";
import { continueHeadingIds, markUnnamedHeadings } from "./headingIds";
import { exceedsParseLimits } from "./parseLimits";

// One highlighter for every answer: rehype-highlight builds a fresh highlight.js instance
// per use, which compiles each language's grammar again on its first block. Shared, the
// grammars are compiled once per thread.
const highlightCode = rehypeHighlight();
const sharedHighlight = () => highlightCode;

/** One markdown text parsed: an element tree, or null when it is shown as it is. */
export interface ParsedBlock {
  source: string;
  tree: Root | null;
  /** Texts of the headings that got a generated id, in order. */
  headings: string[];
  /** Nodes of the tree, which is about the elements it will make. */
  nodes: number;
}

/**
 * The steps react-markdown takes after the plugins: raw HTML left over becomes text,
 * addresses pass its default filter (which empties script schemes). Positions are
 * dropped, as nothing reads them and the tree travels to another thread.
 */
function finish(tree: Root): number {
  let nodes = 0;
  visit(tree, (node: Nodes, index, parent) => {
    nodes++;
    delete node.position;
    if (node.type === "raw" && parent && index !== undefined) {
      parent.children[index] = { type: "text", value: node.value };
      return;
    }
    if (node.type !== "element") return;
    for (const [name, tags] of Object.entries(urlAttributes)) {
      if (!Object.hasOwn(node.properties, name)) continue;
      if (tags === null || tags.includes(node.tagName))
        node.properties[name] = defaultUrlTransform(
          String(node.properties[name] || ""),
        );
    }
  });
  return nodes;
}

/**
 * One markdown text as an element tree: plain CommonMark (no remark plugin), raw HTML
 * parsed and then sanitised with the default (GitHub) schema, headings slugged and
 * wrapped in links to themselves, fenced code highlighted with lowlight's common
 * languages and no guessing. `earlierHeadings` continues the heading numbering of the
 * pieces before. A text beyond the parse limits (see parseLimits.ts) gets no tree.
 *
 * Costly for some texts: runs in the answer worker (markdown.worker.ts).
 */
export function markdownToHast(
  source: string,
  earlierHeadings: readonly string[] = [],
): ParsedBlock {
  const headings: string[] = [];
  if (exceedsParseLimits(source))
    return { source, tree: null, headings, nodes: 0 };
  const processor = unified()
    .use(remarkParse)
    .use(remarkRehype, { allowDangerousHtml: true })
    .use(rehypeRaw)
    .use(rehypeSanitize)
    .use(markUnnamedHeadings)
    .use(rehypeSlug)
    .use(continueHeadingIds, { earlier: earlierHeadings, named: headings })
    .use(rehypeAutolinkHeadings, { behavior: "wrap" })
    .use(sharedHighlight);
  const tree = processor.runSync(processor.parse(source)) as Root;
  return { source, tree, headings, nodes: finish(tree) };
}
