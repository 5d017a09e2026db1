import type { z } from "zod";

/**
 * An answer from outside (a service, a socket frame, the core) that lacks what the page
 * needs or holds it in the wrong type. Its message is the one sentence the user sees;
 * `problems` names the paths that failed, never their values, which may carry tokens.
 */
export class AnswerShapeError extends Error {
  constructor(
    readonly source: string,
    readonly problems: string,
  ) {
    super(`${source} sent an answer the app cannot read.`);
    this.name = "AnswerShapeError";
  }
}

function describeProblems(error: z.ZodError): string {
  return error.issues
    .slice(0, 5)
    .map((issue) => `${issue.path.join(".") || "(answer)"}: ${issue.code}`)
    .join("; ");
}

/**
 * The answer as the page's own type, or an `AnswerShapeError`. Extra fields pass; a
 * missing or wrongly typed field the page needs does not. `source` names the peer in
 * the user's words ("The history service").
 */
export function checkedAnswer<S extends z.ZodType>(
  schema: S,
  value: unknown,
  source: string,
): z.output<S> {
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  const failure = new AnswerShapeError(source, describeProblems(result.error));
  console.error(`${failure.message} (${failure.problems})`);
  throw failure;
}

/** The rows of a list that have the row's shape, and how many were left out. */
export interface CheckedRows<T> {
  rows: T[];
  skipped: number;
}

/**
 * One bad row of a list leaves out that row alone; the caller says so (see
 * `skippedRowsText`). The list itself must already be an array.
 */
export function checkedRows<S extends z.ZodType>(
  rowSchema: S,
  rows: readonly unknown[],
  source: string,
): CheckedRows<z.output<S>> {
  const kept: z.output<S>[] = [];
  let skipped = 0;
  rows.forEach((row, index) => {
    const result = rowSchema.safeParse(row);
    if (result.success) kept.push(result.data);
    else {
      skipped += 1;
      console.error(
        `${source} sent an unreadable row ${index} (${describeProblems(result.error)})`,
      );
    }
  });
  return { rows: kept, skipped };
}

/** The sentence shown beside a list that left out rows, or undefined when none were. */
export function skippedRowsText(
  skipped: number,
  noun: string,
  nouns = `${noun}s`,
): string | undefined {
  if (skipped <= 0) return undefined;
  return skipped === 1
    ? `1 ${noun} could not be read and is not shown.`
    : `${skipped} ${nouns} could not be read and are not shown.`;
}
