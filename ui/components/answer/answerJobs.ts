import { MarkdownBlockCache } from "./MarkdownBlockCache";
import type { ParsedBlock } from "./markdownToHast";

// What the page and the answer worker say to each other, and the worker's own work.
// Each drawn markdown text is a stream: the worker keeps its parsed pieces, and sends a
// piece's tree only the first time, then only its key.

/** Parse the text of `stream`; `whole` parses its last piece to the end. */
export interface ParseJob {
  job: number;
  stream: number;
  content: string;
  whole: boolean;
}

/** The text of `stream` is no longer drawn: forget its pieces. */
export interface DropStream {
  drop: number;
}

export type ToWorker = ParseJob | DropStream;

/** A piece of the answer; `block` comes only with the first reply that holds it. */
export interface SentPiece {
  key: number;
  block?: ParsedBlock;
  /** The piece's newest end, not parsed yet. */
  rest: string;
}

export type ParseReply =
  | { job: number; pieces: SentPiece[]; behind: boolean }
  /** The text is shown as it is: too many elements, or the parse failed. */
  | { job: number; plain: "too-large" | "failed" };

/**
 * Elements one answer may make. An ordinary answer of the size limit makes about 4,300;
 * a piece that cannot be cut (one long list or paragraph) is laid out again whole as
 * it streams, which for 12,000 takes the page about 50 ms, and no one reads that many.
 */
export const MAX_ANSWER_NODES = 8000;

interface Stream {
  cache: MarkdownBlockCache;
  sent: Set<number>;
}

/** The worker's state: the streams it parses for. Also runs in-process in tests. */
export class AnswerWorkspace {
  private streams = new Map<number, Stream>();

  handle(message: ToWorker): ParseReply | null {
    if ("drop" in message) {
      this.streams.delete(message.drop);
      return null;
    }
    try {
      return this.parse(message);
    } catch {
      // A parse that throws (a stack overflow on some text) breaks only this answer.
      this.streams.delete(message.stream);
      return { job: message.job, plain: "failed" };
    }
  }

  private parse({ job, stream: id, content, whole }: ParseJob): ParseReply {
    let stream = this.streams.get(id);
    if (!stream) {
      stream = { cache: new MarkdownBlockCache(), sent: new Set() };
      this.streams.set(id, stream);
    }
    const pieces = stream.cache.render(content, whole);
    const nodes = pieces.reduce((sum, piece) => sum + piece.block.nodes, 0);
    if (nodes > MAX_ANSWER_NODES) return { job, plain: "too-large" };
    const { sent } = stream;
    const reply: SentPiece[] = pieces.map(({ key, block, rest }) =>
      sent.has(key) ? { key, rest } : { key, block, rest },
    );
    stream.sent = new Set(pieces.map((piece) => piece.key));
    return { job, pieces: reply, behind: stream.cache.behind };
  }
}
