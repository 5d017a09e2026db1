import { createContext } from "react";
import {
  AnswerParser,
  startInProcessRunner,
  startWorkerRunner,
} from "./answerParser";

/**
 * The page's one answer worker, started with the first answer. Where no worker can
 * run (the unit tests' document), answers are parsed on the calling thread.
 */
const pageAnswerParser = new AnswerParser(
  typeof Worker === "undefined" ? startInProcessRunner : startWorkerRunner,
);

/** The parser the answers on the page use; a test may hand its own. */
export const AnswerParserContext = createContext(pageAnswerParser);
