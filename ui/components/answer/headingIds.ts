import GithubSlugger from "github-slugger";
import type { Element, Root } from "hast";
import { headingRank } from "hast-util-heading-rank";
import { toString } from "hast-util-to-string";
import { visit } from "unist-util-visit";

// rehype-slug numbers repeated headings within one tree. A long answer is drawn as
// several trees (see markdownBlocks.ts), so these two steps, around rehype-slug, carry
// the numbering on from the headings of the pieces before: the ids end up as one pass
// over the whole answer would give them.

const UNNAMED = "tavikUnnamedHeading";

function unnamed(node: Element): boolean {
  return node.data !== undefined && UNNAMED in node.data;
}

/** Before rehype-slug: marks the headings that it is going to name. */
export function markUnnamedHeadings() {
  return (tree: Root) => {
    visit(tree, "element", (node) => {
      if (headingRank(node) && !node.properties.id) {
        node.data = { ...node.data, [UNNAMED]: true } as Element["data"];
      }
    });
  };
}

export interface ContinueHeadingIdsOptions {
  /** Texts of the headings named in the pieces before, in order. */
  earlier: readonly string[];
  /** Receives the texts of the headings named in this piece, in order. */
  named: string[];
}

/** After rehype-slug: names the marked headings again, counting the earlier ones. */
export function continueHeadingIds({
  earlier,
  named,
}: ContinueHeadingIdsOptions) {
  return (tree: Root) => {
    const slugs = new GithubSlugger();
    for (const text of earlier) slugs.slug(text);
    visit(tree, "element", (node) => {
      if (!unnamed(node)) return;
      const text = toString(node);
      named.push(text);
      if (earlier.length > 0) node.properties.id = slugs.slug(text);
    });
  };
}
