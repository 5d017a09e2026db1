import hljs from "highlight.js";

export interface LanguageOption {
  value: string;
  label: string;
}

/**
 * Every language of the highlighting library's full build, in its registration order.
 * Read from its registry so the list always matches the library the page ships.
 */
export function codingLanguageOptions(): LanguageOption[] {
  return hljs.listLanguages().map((name) => ({ value: name, label: name }));
}
