import { AnswerWorkspace } from "./answerJobs";
import type { StartRunner } from "./answerParser";

/**
 * Runs every job at once on the calling thread: for the unit tests, where no worker
 * runs. The page never imports it, so the parser stays out of the page's own bundle.
 */
export const startInProcessRunner: StartRunner = (reply) => {
  const workspace = new AnswerWorkspace();
  return {
    post: (message) => {
      const answer = workspace.handle(message);
      if (answer) reply(answer);
    },
    terminate: () => undefined,
  };
};
