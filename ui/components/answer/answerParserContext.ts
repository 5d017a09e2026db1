import { createContext } from "react";
import { AnswerParser, startWorkerRunner } from "./answerParser";

/** The page's one answer worker, started with the first answer. */
const pageAnswerParser = new AnswerParser(startWorkerRunner);

/** The parser the answers on the page use; a test may hand its own. */
export const AnswerParserContext = createContext(pageAnswerParser);
