import type { SubmissionResult } from "@/hooks/code/judge0.types";

export interface ExecutionResultProps {
  result?: SubmissionResult | null;
}

/** What the executed program wrote: standard output, then standard error in red. */
export function ExecutionResult({ result }: ExecutionResultProps) {
  return (
    <div
      data-testid="execution-result"
      className="size-full overflow-auto rounded-xl bg-black/50 p-3 font-mono text-sm"
    >
      {result?.stdout ? (
        <pre
          data-testid="stdout"
          className="break-words whitespace-pre-wrap text-gray-200"
        >
          {result.stdout}
        </pre>
      ) : null}
      {result?.stderr ? (
        <pre
          data-testid="stderr"
          className="break-words whitespace-pre-wrap text-red-300"
        >
          {result.stderr}
        </pre>
      ) : null}
    </div>
  );
}
