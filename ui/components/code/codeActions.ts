import { extractCode } from "@/hooks/code/codeText";
import type { CodeEntry } from "@/hooks/code/codeEntry";

/** Puts the entry's code on the clipboard; a refused write shows nothing. */
export async function copyCode(entry: CodeEntry): Promise<void> {
  try {
    await navigator.clipboard.writeText(extractCode(entry.text));
  } catch (error) {
    console.error("Failed to copy code:", error);
  }
}

/** Saves the entry's code as "generated_code_<id>.txt". */
export function downloadCode(entry: CodeEntry): void {
  const blob = new Blob([extractCode(entry.text)], { type: "text/plain" });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = `generated_code_${entry.id}.txt`;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own hold on the file by now (checked in WebKit and Chromium).
  URL.revokeObjectURL(url);
}
