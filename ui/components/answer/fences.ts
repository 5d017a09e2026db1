/** A code fence's opening: its character, the length of its run and its indentation. */
export interface Fence {
  char: string;
  length: number;
  indent: number;
}

const FENCE_OPEN = /^( {0,3})(`{3,}|~{3,})(.*)$/;
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;

/** The fence `line` opens, if it has the shape of an opening fence. */
export function openingFence(line: string): Fence | null {
  const match = FENCE_OPEN.exec(line);
  if (!match) return null;
  const [, spaces, run, info] = match;
  // A backtick fence may not carry a backtick in its info word.
  if (run[0] === "`" && info.includes("`")) return null;
  return { char: run[0], length: run.length, indent: spaces.length };
}

/** Whether `line` closes `fence`. */
export function closesFence(line: string, fence: Fence): boolean {
  const match = FENCE_CLOSE.exec(line);
  return (
    match !== null &&
    match[1][0] === fence.char &&
    match[1].length >= fence.length
  );
}
