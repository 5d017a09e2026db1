import axios from "axios";
import { z } from "zod";
import { getPageSetting } from "@/config/pageSettings";
import { encodeBase64 } from "@/utils/base64";
import { checkedAnswer, checkedRows } from "@/utils/checkedAnswer";
import {
  judgeLanguageSchema,
  submissionSchema,
  type LanguageList,
  type SubmissionResult,
} from "./judge0.types";

// The code-execution service: its address and key are page settings. The key travels
// only in its header; errors are never logged whole, since they carry the headers.

const SOURCE = "The code-execution service";

function service() {
  const url = new URL(getPageSetting("CODE_EXECUTION_URL"));
  const client = axios.create({
    baseURL: url.href.replace(/\/+$/, ""),
    headers: {
      "Content-Type": "application/json",
      "x-rapidapi-key": getPageSetting("CODE_EXECUTION_KEY"),
      "x-rapidapi-host": url.hostname,
    },
  });
  return client;
}

/**
 * The languages that the service runs; an empty body is an empty list. A row that is no
 * language is left out and counted; an answer that is no list at all fails.
 */
export async function fetchLanguages(): Promise<LanguageList> {
  // A null body keeps the Content-Type header, which axios drops from a request
  // without one; the service expects it on every request.
  const { data } = await service().get<unknown>("/languages", { data: null });
  if (data === "") return { languages: [], skipped: 0 };
  const rows = checkedAnswer(z.array(z.unknown()), data, SOURCE);
  const { rows: languages, skipped } = checkedRows(
    judgeLanguageSchema,
    rows,
    SOURCE,
  );
  return { languages, skipped };
}

/** The service's submission as the page's own type, its text fields decoded. */
export function decodeSubmission(raw: unknown): SubmissionResult {
  return checkedAnswer(submissionSchema, raw, SOURCE);
}

/** Runs the code and waits for the finished submission. */
export async function submitCode(
  langId: number,
  code: string,
  signal?: AbortSignal,
): Promise<SubmissionResult> {
  const { data } = await service().post<unknown>(
    "/submissions",
    { language_id: langId, source_code: encodeBase64(code), stdin: "" },
    { params: { base64_encoded: "true", wait: "true", fields: "*" }, signal },
  );
  return decodeSubmission(data);
}
