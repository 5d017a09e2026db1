import { splitMarkdownBlocks } from "./markdownBlocks";
import { markdownToHast, type ParsedBlock } from "./markdownToHast";
import { PieceParses } from "./pieceParse";

interface Entry {
  key: number;
  source: string;
  earlier: string;
  block: ParsedBlock;
}

/** One drawn piece of a text: a parsed block, and maybe its newest end unparsed. */
export interface CachedPiece {
  /** Names the block; the same key is the same block. */
  key: number;
  block: ParsedBlock;
  /** Text after the block's source, not parsed yet (shown as it is). */
  rest: string;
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
 * Keeps the parsed pieces of one growing markdown text. Each render parses only the
 * pieces that changed (while an answer streams, the last one), so parsing an answer
 * that arrives in many small pieces costs about its length, not its length squared.
 */
export class MarkdownBlockCache {
  private entries: Entry[] = [];
  private parses = new PieceParses();
  private nextKey = 0;
  /** Whether the last render left the end of the text unparsed. */
  behind = false;

  /** The text's pieces; `whole` parses the last piece to its end. */
  render(content: string, whole = false): CachedPiece[] {
    const blocks = splitMarkdownBlocks(content, this.parses);
    const earlier: string[] = [];
    const pieces: CachedPiece[] = [];
    this.behind = false;
    this.entries = blocks.map((source, index) => {
      const earlierKey = JSON.stringify(earlier);
      let entry = this.entries[index];
      const last = index === blocks.length - 1;
      if (!whole && last && canWait(entry, source, earlierKey)) {
        this.behind = true;
        const rest = source.slice(entry.source.length);
        pieces.push({ key: entry.key, block: entry.block, rest });
        return entry;
      }
      if (!entry || entry.source !== source || entry.earlier !== earlierKey) {
        const block = markdownToHast(source, [...earlier]);
        entry = { key: this.nextKey++, source, earlier: earlierKey, block };
      }
      earlier.push(...entry.block.headings);
      pieces.push({ key: entry.key, block: entry.block, rest: "" });
      return entry;
    });
    return pieces;
  }
}
