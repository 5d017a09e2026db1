import type { SubmissionResult } from "@/hooks/code/judge0.types";

export interface ExecutionResultProps {
  result?: SubmissionResult | null;
}

const ACCEPTED = 3;

/** One stream of the run's text, when it holds any. */
function Output({
  id,
  text,
  tint,
}: {
  id: string;
  text: string | null | undefined;
  tint: string;
}) {
  if (!text) return null;
  return (
    <pre data-testid={id} className={`break-words whitespace-pre-wrap ${tint}`}>
      {text}
    </pre>
  );
}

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
      <Output
        id="compile-output"
        text={result?.compile_output}
        tint="text-amber-200"
      />
      <Output id="stdout" text={result?.stdout} tint="text-gray-200" />
      <Output id="stderr" text={result?.stderr} tint="text-red-300" />
      <Output
        id="service-message"
        text={result?.message}
        tint="text-amber-200"
      />
    </div>
  );
}
