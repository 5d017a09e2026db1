import { useQuery } from "@tanstack/react-query";
import { fetchLanguages, submitCode } from "./judge0Client";
import type { JudgeLanguage, SubmissionResult } from "./judge0.types";

export interface ExecuteRequest {
  langId: number;
  code: string;
}

export interface Judge0 {
  jLanguages: JudgeLanguage[] | undefined;
  jLanguagesErrors: Error | null;
  jLanguagesLoading: boolean;
  executeCode(request: ExecuteRequest): Promise<SubmissionResult>;
}

const executeCode = ({ langId, code }: ExecuteRequest) =>
  submitCode(langId, code);

/** The code-execution service: its language list (cached) and running code. */
export function useJudge0(): Judge0 {
  const languages = useQuery({
    queryKey: ["judge0-languages"],
    queryFn: fetchLanguages,
  });
  return {
    jLanguages: languages.data,
    jLanguagesErrors: languages.error,
    jLanguagesLoading: languages.isLoading,
    executeCode,
  };
}
