import type { ReactElement } from "react";
import { PieceParses } from "./pieceParse";
import { splitMarkdownBlocks } from "./markdownBlocks";
import { renderMarkdown } from "./renderMarkdown";

interface Entry {
  source: string;
  earlier: string;
  element: ReactElement;
  headings: string[];
}

/**
 * Keeps the drawn pieces of one growing markdown text. Each render parses only the
 * pieces that changed (while an answer streams, the last one), so drawing an answer
 * that arrives in many small pieces costs about its length, not its length squared.
 */
export class MarkdownBlockCache {
  private entries: Entry[] = [];
  private parses = new PieceParses();

  render(content: string): ReactElement[] {
    const blocks = splitMarkdownBlocks(content, this.parses);
    const earlier: string[] = [];
    const next: Entry[] = blocks.map((source, index) => {
      const earlierKey = JSON.stringify(earlier);
      let entry = this.entries[index];
      if (!entry || entry.source !== source || entry.earlier !== earlierKey) {
        const rendered = renderMarkdown(source, [...earlier]);
        entry = { source, earlier: earlierKey, ...rendered };
      }
      earlier.push(...entry.headings);
      return entry;
    });
    this.entries = next;
    return next.map((entry) => entry.element);
  }
}
