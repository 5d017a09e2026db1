import { AnswerWorkspace, type ToWorker } from "./answerJobs";

// The answer worker: parses, sanitises and highlights answers off the page's thread.

const workspace = new AnswerWorkspace();

self.onmessage = (event: MessageEvent<ToWorker>) => {
  const reply = workspace.handle(event.data);
  if (reply) self.postMessage(reply);
};
