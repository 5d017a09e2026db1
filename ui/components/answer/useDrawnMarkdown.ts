import {
  startTransition,
  useContext,
  useEffect,
  useRef,
  useState,
} from "react";
import { AnswerDrawing, type Drawing } from "./answerDrawing";
import { AnswerParserContext } from "./answerParserContext";

// A text that stopped growing is parsed to its end after this long.
const SETTLE_MS = 300;

/**
 * The latest drawing of a markdown text: sent to the answer worker whenever it
 * changes, drawn when the worker answers. A text whose parse ran out of time or failed
 * is not sent again: it stays as it is, as a longer text would cost more still.
 */
export function useDrawnMarkdown(content: string): Drawing {
  const parser = useContext(AnswerParserContext);
  const [drawing, setDrawing] = useState<Drawing>({ kind: "waiting" });
  // The parser's name for this text while it is drawn; effects run in order, so the
  // ones below see the stream this one opened.
  const stream = useRef<number | null>(null);

  useEffect(() => {
    const elements = new AnswerDrawing();
    // A new drawing is made in the background, in slices between other tasks; the
    // text keeps showing the one before until it is ready.
    const opened = parser.open((outcome, job) =>
      startTransition(() => setDrawing(elements.apply(outcome, job))),
    );
    stream.current = opened;
    return () => {
      parser.close(opened);
      stream.current = null;
    };
  }, [parser]);

  const givenUp = drawing.kind === "plain";
  useEffect(() => {
    if (stream.current !== null && !givenUp)
      parser.request(stream.current, content, false);
  }, [parser, content, givenUp]);

  const behind =
    drawing.kind === "drawn" && drawing.behind && drawing.content === content;
  useEffect(() => {
    const opened = stream.current;
    if (!behind || opened === null) return;
    const timer = setTimeout(
      () => parser.request(opened, content, true),
      SETTLE_MS,
    );
    return () => clearTimeout(timer);
  }, [parser, content, behind]);

  return drawing;
}
