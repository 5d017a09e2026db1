import type { JudgeLanguage } from "@/hooks/code/judge0.types";

// Three backticks, an info word of letters, digits, "_", "+" or "-" (possibly empty),
// a line feed, then the shortest run up to the next three backticks.
const FENCED_BLOCK = /```[A-Za-z0-9_+-]*\n([\s\S]*?)```/;

/** The code of the first fenced block of a text, trimmed; else the whole text, trimmed. */
export function extractCode(text: string): string {
  const match = FENCED_BLOCK.exec(text);
  return (match ? match[1] : text).trim();
}

function highestId(languages: JudgeLanguage[]): JudgeLanguage | null {
  return languages.reduce<JudgeLanguage | null>(
    (best, language) => (best && best.id >= language.id ? best : language),
    null,
  );
}

/**
 * The language to select first for an interview's coding language. A language whose
 * name before " (" is the coding language wins (so "java" picks Java, not JavaScript);
 * otherwise any whose name contains it. Letter case is ignored, and among several the
 * highest id (the newest version) is taken. None when no name fits.
 */
export function pickInitialLanguage(
  languages: JudgeLanguage[],
  codingLanguage: string,
): JudgeLanguage | null {
  const wanted = codingLanguage.toLowerCase();
  const named = (language: JudgeLanguage) =>
    language.name.toLowerCase().split(" (")[0] === wanted;
  const exact = languages.filter(named);
  if (exact.length > 0) return highestId(exact);
  return highestId(
    languages.filter((language) =>
      language.name.toLowerCase().includes(wanted),
    ),
  );
}
