import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Markdown } from "@/components/answer/Markdown";
import type { ParseJob, ParseReply, ToWorker } from "./answerJobs";
import {
  AnswerParser,
  PARSE_BUDGET_MS,
  type ParseOutcome,
  type StartRunner,
} from "./answerParser";
import { AnswerParserContext } from "./answerParserContext";
import { startInProcessRunner } from "./inProcessRunner";

/** Runners that keep what they are sent and answer only when told. */
function heldRunners() {
  const runners: {
    posted: ToWorker[];
    ended: boolean;
    reply: (reply: ParseReply) => void;
    broke: () => void;
  }[] = [];
  const start: StartRunner = (reply, broke) => {
    const runner = { posted: [] as ToWorker[], ended: false, reply, broke };
    runners.push(runner);
    return {
      post: (message) => runner.posted.push(message),
      terminate: () => {
        runner.ended = true;
      },
    };
  };
  const jobs = (index: number) =>
    runners[index].posted.filter((m): m is ParseJob => "job" in m);
  return { runners, start, jobs };
}

const answered = (job: ParseJob): ParseReply => ({
  job: job.job,
  pieces: [],
  behind: false,
});

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("AnswerParser", () => {
  it("ends a runner whose job outruns the budget; the jobs that wait go to a fresh one", () => {
    const { runners, start, jobs } = heldRunners();
    const parser = new AnswerParser(start);
    const told: [number, ParseOutcome][] = [];
    const slow = parser.open((outcome, job) =>
      told.push([job.stream, outcome]),
    );
    const next = parser.open((outcome, job) =>
      told.push([job.stream, outcome]),
    );
    parser.request(slow, "x <? <? <?", true);
    parser.request(next, "# Next", false);
    expect(jobs(0).map((job) => job.content)).toEqual(["x <? <? <?"]);

    vi.advanceTimersByTime(PARSE_BUDGET_MS - 1);
    expect(runners[0].ended).toBe(false);
    vi.advanceTimersByTime(1);
    expect(runners[0].ended).toBe(true);
    expect(told).toEqual([[slow, { job: jobs(0)[0].job, plain: "timeout" }]]);
    expect(jobs(1).map((job) => job.content)).toEqual(["# Next"]);

    runners[1].reply(answered(jobs(1)[0]));
    expect(told[1]).toEqual([next, answered(jobs(1)[0])]);
    // A reply from the ended runner is not taken.
    runners[0].reply(answered(jobs(0)[0]));
    expect(told).toHaveLength(2);
  });

  it("parses a text that grew while it waited only as it is when its turn comes", () => {
    const { runners, start, jobs } = heldRunners();
    const parser = new AnswerParser(start);
    const seen: string[] = [];
    const a = parser.open((_, job) => seen.push(job.content));
    const b = parser.open((_, job) => seen.push(job.content));
    parser.request(a, "a1", false);
    parser.request(b, "b1", false);
    parser.request(a, "a2", false);
    parser.request(a, "a3", false);
    for (let i = 0; i < 3; i++) runners[0].reply(answered(jobs(0)[i]));
    expect(seen).toEqual(["a1", "b1", "a3"]);
    expect(jobs(0)).toHaveLength(3);
  });

  it("fails only the running job when the runner breaks, and forgets a closed stream", () => {
    const { runners, start, jobs } = heldRunners();
    const parser = new AnswerParser(start);
    const told: ParseOutcome[] = [];
    const a = parser.open((outcome) => told.push(outcome));
    const b = parser.open((outcome) => told.push(outcome));
    parser.request(a, "a", false);
    parser.request(b, "b", false);
    runners[0].broke();
    expect(told).toEqual([{ job: jobs(0)[0].job, plain: "failed" }]);
    expect(runners[0].ended).toBe(true);
    parser.close(b);
    expect(runners[1].posted).toEqual([
      { job: jobs(1)[0].job, stream: b, content: "b", whole: false },
      { drop: b },
    ]);
    runners[1].reply(answered(jobs(1)[0]));
    parser.request(b, "b again", false);
    expect(told).toHaveLength(1);
    expect(jobs(1)).toHaveLength(1);
  });

  it("tells a text to stay as it is when no runner can start", () => {
    const parser = new AnswerParser(() => {
      throw new ReferenceError("Worker is not defined");
    });
    const told: ParseOutcome[] = [];
    parser.request(
      parser.open((outcome) => told.push(outcome)),
      "# a",
      false,
    );
    expect(told).toEqual([{ job: 1, plain: "failed" }]);
  });
});

describe("Markdown with the answer worker", () => {
  /** Parses in-process, but never answers for a text holding "<?". */
  function stallingParser() {
    const posted: string[] = [];
    const start: StartRunner = (reply, broke) => {
      const inner = startInProcessRunner(reply, broke);
      return {
        post: (message) => {
          if ("job" in message) posted.push(message.content);
          if (!("job" in message && message.content.includes("<?")))
            inner.post(message);
        },
        terminate: () => undefined,
      };
    };
    return { parser: new AnswerParser(start), posted };
  }

  it("shows a text as it is while its parse runs, and for good once it ran out of time; the next answer is drawn", async () => {
    const { parser, posted } = stallingParser();
    const answers = (first: string) => (
      <AnswerParserContext.Provider value={parser}>
        <div data-testid="first">
          <Markdown content={first} />
        </div>
        <div data-testid="second">
          <Markdown content="**second**" />
        </div>
      </AnswerParserContext.Provider>
    );
    const { getByTestId, rerender } = render(answers("x <? <?"));
    const first = getByTestId("first");
    expect(first.querySelector("[data-testid=plain-answer]")).toHaveTextContent(
      "x <? <?",
    );
    // The second waits behind the first.
    expect(getByTestId("second").querySelector("strong")).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(PARSE_BUDGET_MS));
    expect(getByTestId("second").querySelector("strong")).toHaveTextContent(
      "second",
    );
    rerender(answers("x <? <? and **more**"));
    await act(() => vi.advanceTimersByTimeAsync(PARSE_BUDGET_MS));
    expect(first.querySelector("[data-testid=plain-answer]")).toHaveTextContent(
      "x <? <? and **more**",
    );
    expect(first.querySelector("strong")).toBeNull();
    expect(posted.filter((text) => text.includes("<?"))).toEqual(["x <? <?"]);
  });

  it("draws a long answer a part per frame, the rest as it is meanwhile", async () => {
    const content = Array.from(
      { length: 300 },
      (_, i) => `## Step ${i}\n\n*a* and *b* [c](https://x.test/${i})`,
    ).join("\n\n");
    const { container } = render(<Markdown content={content} />);
    const headings = () => container.querySelectorAll("h2").length;
    expect(headings()).toBeGreaterThan(0);
    expect(headings()).toBeLessThan(300);
    const plain = [...container.querySelectorAll("[data-testid=plain-answer]")];
    expect(plain.map((part) => part.textContent).join("")).toMatch(
      /## Step 299\n\n\*a\* and \*b\* \[c\]\(https:\/\/x\.test\/299\)$/,
    );
    for (let frame = 0; frame < 100 && headings() < 300; frame++)
      await act(() => vi.advanceTimersByTimeAsync(16));
    expect(headings()).toBe(300);
    expect(container.querySelector("[data-testid=plain-answer]")).toBeNull();
  });
});
