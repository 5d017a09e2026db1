import type { SubmissionResult } from "@/hooks/code/judge0.types";

export interface ExecutionResultProps {
  result?: SubmissionResult | null;
}

const ACCEPTED = 3;

const PRE = "break-words whitespace-pre-wrap";

/**
 * How the run ended, then what it wrote: the compiler's messages, standard output,
 * standard error in red, and the service's note. A run that did not end normally says
 * so, so a failed compile never shows as an empty panel.
 */
export function ExecutionResult({ result }: ExecutionResultProps) {
  const status = result?.status;
  const failed = status?.id !== undefined && status.id !== ACCEPTED;
  return (
    <div
      data-testid="execution-result"
      className="size-full overflow-auto rounded-xl bg-black/50 p-3 font-mono text-sm"
    >
      {status?.description ? (
        <p
          data-testid="status"
          className={failed ? "mb-2 text-amber-300" : "mb-2 text-green-300"}
        >
          {status.description}
        </p>
      ) : null}
      {result?.compile_output ? (
        <pre data-testid="compile-output" className={`${PRE} text-amber-200`}>
          {result.compile_output}
        </pre>
      ) : null}
      {result?.stdout ? (
        <pre data-testid="stdout" className={`${PRE} text-gray-200`}>
          {result.stdout}
        </pre>
      ) : null}
      {result?.stderr ? (
        <pre data-testid="stderr" className={`${PRE} text-red-300`}>
          {result.stderr}
        </pre>
      ) : null}
      {result?.message ? (
        <pre data-testid="service-message" className={`${PRE} text-amber-200`}>
          {result.message}
        </pre>
      ) : null}
    </div>
  );
}
