import axios from "axios";
import { getPageSetting } from "@/config/pageSettings";
import { decodeBase64, encodeBase64 } from "@/utils/base64";
import type { JudgeLanguage, SubmissionResult } from "./judge0.types";

// The code-execution service: its address and key are page settings. The key travels
// only in its header; errors are never logged whole, since they carry the headers.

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

/** The languages that the service runs; an empty answer is an empty list. */
export async function fetchLanguages(): Promise<JudgeLanguage[]> {
  // A null body keeps the Content-Type header, which axios drops from a request
  // without one; the service expects it on every request.
  const { data } = await service().get<JudgeLanguage[] | "" | null>(
    "/languages",
    { data: null },
  );
  if (data === "" || data === null || data === undefined) return [];
  if (!Array.isArray(data)) throw new Error("The language list is not a list");
  return data;
}

function decodeOptional(value: unknown): string | null | undefined {
  return typeof value === "string" ? decodeBase64(value) : (value as null);
}

/** The service's submission with its base64 fields (all text it returns) decoded. */
export function decodeSubmission(
  raw: Record<string, unknown>,
): SubmissionResult {
  return {
    ...raw,
    source_code: decodeOptional(raw.source_code),
    stdin: decodeOptional(raw.stdin),
    compile_output: decodeOptional(raw.compile_output),
    message: decodeOptional(raw.message),
    stdout: typeof raw.stdout === "string" ? decodeBase64(raw.stdout) : "",
    stderr: typeof raw.stderr === "string" ? decodeBase64(raw.stderr) : null,
  };
}

/** Runs the code and waits for the finished submission. */
export async function submitCode(
  langId: number,
  code: string,
): Promise<SubmissionResult> {
  const { data } = await service().post<Record<string, unknown>>(
    "/submissions",
    { language_id: langId, source_code: encodeBase64(code), stdin: "" },
    { params: { base64_encoded: "true", wait: "true", fields: "*" } },
  );
  if (!data || typeof data !== "object" || Array.isArray(data)) {
    throw new Error("The submission answer is not an object");
  }
  return decodeSubmission(data);
}
