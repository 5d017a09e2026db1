import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { AiMessage } from "@/components/answer/AiMessage";
import { renderMarkdown } from "@/components/answer/renderMarkdown";

// Draws a growing answer the way the live page does, one piece at a time, and times the
// main thread's work for each piece: React's render and commit, then style and layout.

type Mode = "kept" | "whole";

/** The answer bubble with every piece parsed again from the start: the naive way. */
function WholeText({ text }: { text: string }) {
  return <div className="tavik-markdown">{renderMarkdown(text).element}</div>;
}

async function stream(mode: Mode, answer: string, pieceBytes: number) {
  const host = document.getElementById("root")!;
  // An error React could not contain would replace the live page with the error screen.
  let failure: string | null = null;
  const root = createRoot(host, {
    onUncaughtError: (error) => {
      failure ??= String(error);
    },
  });
  let total = 0;
  let worst = 0;
  for (let end = pieceBytes; ; end += pieceBytes) {
    const text = answer.slice(0, end);
    const start = performance.now();
    try {
      flushSync(() =>
        root.render(
          mode === "kept" ? (
            <AiMessage text={text} />
          ) : (
            <WholeText text={text} />
          ),
        ),
      );
    } catch (error) {
      failure ??= String(error);
    }
    void host.offsetHeight; // style and layout, as a paint would need them
    const spent = performance.now() - start;
    total += spent;
    worst = Math.max(worst, spent);
    // The next piece arrives in a later task, as a WebSocket frame would.
    await new Promise((resolve) => setTimeout(resolve, 0));
    if (end >= answer.length || failure) break;
  }
  const html = host.innerHTML.length;
  root.unmount();
  return { total, worst, html, failure };
}

(window as unknown as { bench: unknown }).bench = { stream };
