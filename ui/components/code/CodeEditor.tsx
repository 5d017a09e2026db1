import { useEffect } from "react";
import Editor, { type OnMount } from "@monaco-editor/react";
import { useSettingsStore } from "@/stores/settings.store";
import { opacityToHex } from "@/utils/generate.utils";
import { monaco } from "./monacoSetup";

export interface CodeEditorProps {
  language?: string;
  /** The text it opens with; after that the editor owns its text. */
  initialContent: string;
  onChange: (content: string) => void;
}

const THEME = "dynamic-theme";

/** Defines (again) the editor theme whose background follows the window's opacity. */
function applyTheme(opacity: number) {
  monaco.editor.defineTheme(THEME, {
    base: "vs-dark",
    inherit: true,
    rules: [],
    colors: { "editor.background": `#333333${opacityToHex(opacity * 100)}` },
  });
  monaco.editor.setTheme(THEME);
}

/**
 * The Monaco editor of the code panel. It is not fed its text back from the page's
 * state: a copy that comes back older than the keys typed since would undo them on a
 * busy machine. The panel mounts one per entry instead.
 */
export default function CodeEditor({
  language = "javascript",
  initialContent,
  onChange,
}: CodeEditorProps) {
  const opacity = useSettingsStore((state) => state.settings.opacity);

  const onMount: OnMount = () => applyTheme(opacity);
  useEffect(() => applyTheme(opacity), [opacity]);

  return (
    <Editor
      height="100%"
      width="100%"
      language={language}
      theme={THEME}
      defaultValue={initialContent}
      beforeMount={() => applyTheme(opacity)}
      onMount={onMount}
      onChange={(value) => onChange(value ?? "")}
      options={{ minimap: { enabled: false }, automaticLayout: true }}
    />
  );
}
