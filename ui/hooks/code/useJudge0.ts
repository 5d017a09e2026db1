import { useQuery } from "@tanstack/react-query";
import { fetchLanguages, submitCode } from "./judge0Client";
import type { JudgeLanguage } from "./judge0.types";

export interface ExecuteRequest {
  langId: number;
  code: string;
}

export interface Judge0 {
  jLanguages: JudgeLanguage[] | undefined;
  /** How many rows of the language list could not be read and were left out. */
  jLanguagesSkipped: number;
  jLanguagesErrors: Error | null;
  jLanguagesLoading: boolean;
}

/** Runs code on the service; `signal` gives up waiting for the answer. */
export const executeCode = (
  { langId, code }: ExecuteRequest,
  signal?: AbortSignal,
) => submitCode(langId, code, signal);

/** The code-execution service's language list (cached); code runs through `executeCode`. */
export function useJudge0(): Judge0 {
  const languages = useQuery({
    queryKey: ["judge0-languages"],
    queryFn: fetchLanguages,
  });
  return {
    jLanguages: languages.data?.languages,
    jLanguagesSkipped: languages.data?.skipped ?? 0,
    jLanguagesErrors: languages.error,
    jLanguagesLoading: languages.isLoading,
  };
}
