import { createElement, Fragment, type ReactElement } from "react";
import { PieceParses } from "./pieceParse";
import { PlainText } from "./PlainText";
import { splitMarkdownBlocks } from "./markdownBlocks";
import { renderMarkdown } from "./renderMarkdown";

interface Entry {
  source: string;
  earlier: string;
  element: ReactElement;
  headings: string[];
}

// A last piece at least this long is parsed again only once it has grown by a quarter
// (or when asked for the whole): a text that cannot be cut, parsed again for every
// streamed piece, would cost its length squared. Until then its new end shows as it is.
const PATIENT_LENGTH = 4 * 1024;

function canWait(entry: Entry | undefined, source: string, earlier: string) {
  return (
    entry !== undefined &&
    entry.earlier === earlier &&
    entry.source.length >= PATIENT_LENGTH &&
    source.length < entry.source.length * 1.25 &&
    source !== entry.source &&
    source.startsWith(entry.source)
  );
}

/**
 * Keeps the drawn pieces of one growing markdown text. Each render parses only the
 * pieces that changed (while an answer streams, the last one), so drawing an answer
 * that arrives in many small pieces costs about its length, not its length squared.
 */
export class MarkdownBlockCache {
  private entries: Entry[] = [];
  private parses = new PieceParses();
  /** Whether the last render showed the end of the text unparsed. */
  behind = false;

  /** The text's pieces as elements; `whole` parses the last piece to its end. */
  render(content: string, whole = false): ReactElement[] {
    const blocks = splitMarkdownBlocks(content, this.parses);
    const earlier: string[] = [];
    const shown: ReactElement[] = [];
    this.behind = false;
    this.entries = blocks.map((source, index) => {
      const earlierKey = JSON.stringify(earlier);
      let entry = this.entries[index];
      const last = index === blocks.length - 1;
      if (!whole && last && canWait(entry, source, earlierKey)) {
        this.behind = true;
        const rest = source.slice(entry.source.length);
        shown.push(
          createElement(
            Fragment,
            null,
            entry.element,
            createElement(PlainText, { text: rest }),
          ),
        );
        return entry;
      }
      if (!entry || entry.source !== source || entry.earlier !== earlierKey) {
        const rendered = renderMarkdown(source, [...earlier]);
        entry = { source, earlier: earlierKey, ...rendered };
      }
      earlier.push(...entry.headings);
      shown.push(entry.element);
      return entry;
    });
    return shown;
  }
}
