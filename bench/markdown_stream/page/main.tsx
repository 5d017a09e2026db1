import { createRoot, type Root } from "react-dom/client";
import { AiMessage } from "@/components/answer/AiMessage";
import { AiMessageList } from "@/components/live/AiMessageList";
import { HOSTILE_ANSWERS } from "@/e2e/fakes/hostileAnswers";
import { parseCost } from "./parseCost";
import { settled } from "./settled";

// Draws an answer the way the live page and the history do, one step per call, so that
// the runner can trace the main thread's tasks of each: streaming it in (one piece per
// task, as WebSocket frames arrive) into the live page's list of answers, which follows
// its end, the finished answer replacing the streamed one, and the stored answer opened
// again. Each step ends once the drawing has settled.

// Longer than the time a parse may take in the worker, so a step is over only once the
// worker has answered or given up.
const QUIET_MS = 2500;

function shownAs(host: Element): string {
  const plain = host.querySelectorAll("[data-testid=plain-answer]").length;
  const formatted = host.querySelector(
    ".tavik-markdown > :not([data-testid=plain-answer])",
  );
  if (!plain) return "formatted";
  return formatted ? "partly plain" : "plain";
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const host = () => document.getElementById("root")!;

let root: Root | null = null;
let text = "";
// An error React could not contain would replace the live page with the error screen.
let failure: string | null = null;
const onUncaughtError = (error: unknown) => {
  failure ??= String(error);
};

async function finishStep(start: number) {
  const lastChange = await settled(host(), QUIET_MS);
  return { drawnAfter: lastChange - start, shown: shownAs(host()), failure };
}

/** The answer the next steps draw. */
function load(answer: string) {
  text = answer;
}

async function stream(piece: number) {
  const answer = text;
  root?.unmount();
  failure = null;
  root = createRoot(host(), { onUncaughtError });
  const start = performance.now();
  for (let end = piece; ; end += piece) {
    root.render(<AiMessageList messages={[]} latest={answer.slice(0, end)} />);
    await nextTask();
    if (end >= answer.length) break;
  }
  return finishStep(start);
}

async function finish() {
  const start = performance.now();
  const finished = { id: 1, type: "ai_response", content: text } as const;
  root!.render(
    <AiMessageList
      messages={[{ ...finished, timestamp: new Date() }]}
      latest=""
    />,
  );
  return finishStep(start);
}

async function open() {
  root?.unmount();
  root = createRoot(host(), { onUncaughtError });
  const start = performance.now();
  root.render(<AiMessage text={text} date={Date.now()} />);
  const result = await finishStep(start);
  root.unmount();
  root = null;
  return result;
}

const hostile = () =>
  HOSTILE_ANSWERS.map(({ name, text, piece }) => ({ name, text, piece }));

(window as unknown as { bench: unknown }).bench = {
  load,
  stream,
  finish,
  open,
  hostile,
  parseCost,
};
