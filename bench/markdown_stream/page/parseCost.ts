import { AnswerWorkspace } from "@/components/answer/answerJobs";
import { markdownToHast } from "@/components/answer/markdownToHast";

// The answer worker's own work for a streamed answer, timed on this thread: the pieces
// kept between jobs ("kept"), or the whole text parsed again for every piece ("whole").

export type ParseMode = "kept" | "whole";

export function parseCost(mode: ParseMode, answer: string, piece: number) {
  const workspace = new AnswerWorkspace();
  let total = 0;
  let worst = 0;
  let job = 0;
  for (let end = piece; ; end += piece) {
    const content = answer.slice(0, end);
    const start = performance.now();
    if (mode === "kept")
      workspace.handle({ job: ++job, stream: 1, content, whole: false });
    else markdownToHast(content);
    const spent = performance.now() - start;
    total += spent;
    worst = Math.max(worst, spent);
    if (end >= answer.length) break;
  }
  return { total, worst };
}
