import type { ParseJob, ParseReply, ToWorker } from "./answerJobs";
import AnswerWorker from "./markdown.worker?worker";

/**
 * Time one parse may take in the worker. Parsing and highlighting an answer of the
 * size limit takes tens of milliseconds, a few hundred on a busy slow machine; texts
 * that cost the parser the square of their length take seconds. The page stays
 * responsive meanwhile (the work is off its thread): the budget only bounds how long
 * other answers wait behind a hostile one.
 */
export const PARSE_BUDGET_MS = 1500;

/** What a stream is told: the worker's reply, or that its parse ran out of time. */
export type ParseOutcome = ParseReply | { job: number; plain: "timeout" };

/** Told the outcome of each job of its stream, in order, with the job. */
export type ParseListener = (outcome: ParseOutcome, job: ParseJob) => void;

/** Where jobs run: a worker, or the calling thread (tests). */
export interface ParseRunner {
  post(message: ToWorker): void;
  terminate(): void;
}

/** Starts a runner that hands its replies to `reply` and its breakdown to `broke`. */
export type StartRunner = (
  reply: (reply: ParseReply) => void,
  broke: () => void,
) => ParseRunner;

export const startWorkerRunner: StartRunner = (reply, broke) => {
  const worker = new AnswerWorker();
  worker.onmessage = (event: MessageEvent<ParseReply>) => reply(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    broke();
  };
  worker.onmessageerror = () => broke();
  return {
    post: (message) => worker.postMessage(message),
    terminate: () => worker.terminate(),
  };
};

/**
 * Hands markdown texts to one parse runner, one job at a time, each on a clock. A text
 * that grows while it waits is parsed only as it is when its turn comes. A job that
 * outruns the budget, or breaks the runner, ends it: a fresh one takes the jobs that
 * wait, and the text of that job is told to show as it is.
 */
export class AnswerParser {
  private runner: ParseRunner | null = null;
  private readonly waiting = new Map<number, ParseJob>();
  private running: ParseJob | null = null;
  private clock: ReturnType<typeof setTimeout> | undefined;
  private readonly listeners = new Map<number, ParseListener>();
  private nextStream = 1;
  private nextJob = 1;

  constructor(
    private readonly start: StartRunner,
    private readonly budgetMs = PARSE_BUDGET_MS,
  ) {}

  /** A new stream, whose outcomes go to `listener`. */
  open(listener: ParseListener): number {
    const stream = this.nextStream++;
    this.listeners.set(stream, listener);
    return stream;
  }

  /** Parses `content` for `stream`, in place of any text of it still waiting. */
  request(stream: number, content: string, whole: boolean): void {
    if (!this.listeners.has(stream)) return;
    const job = this.nextJob++;
    this.waiting.delete(stream); // a newer text goes to the back of the line
    this.waiting.set(stream, { job, stream, content, whole });
    this.next();
  }

  /** The stream is no longer drawn. */
  close(stream: number): void {
    this.listeners.delete(stream);
    this.waiting.delete(stream);
    this.runner?.post({ drop: stream });
  }

  private next(): void {
    if (this.running) return;
    const [first] = this.waiting.values();
    if (!first) return;
    this.waiting.delete(first.stream);
    this.running = first;
    this.clock = setTimeout(() => this.abandon("timeout"), this.budgetMs);
    try {
      this.runner ??= this.start(
        (reply) => this.replied(reply),
        () => this.abandon("failed"),
      );
    } catch {
      // No worker could be started: the text is shown as it is.
      this.finish({ job: first.job, plain: "failed" });
      return;
    }
    this.runner.post(first);
  }

  private replied(reply: ParseReply): void {
    if (reply.job !== this.running?.job) return;
    this.finish(reply);
  }

  /** Ends the runner: the running job gets no reply from it. */
  private abandon(plain: "timeout" | "failed"): void {
    const running = this.running;
    if (!running) return;
    this.runner?.terminate();
    this.runner = null;
    this.finish({ job: running.job, plain });
  }

  private finish(outcome: ParseOutcome): void {
    clearTimeout(this.clock);
    const job = this.running!;
    this.running = null;
    try {
      this.listeners.get(job.stream)?.(outcome, job);
    } finally {
      this.next(); // one text's failure to draw holds no other behind it
    }
  }
}
