import { useEffect } from "react";
import Editor, { type OnMount } from "@monaco-editor/react";
import { useSettingsStore } from "@/stores/settings.store";
import { opacityToHex } from "@/utils/generate.utils";
import { monaco } from "./monacoSetup";

export interface CodeEditorProps {
  language?: string;
  content: string;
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

/** The Monaco editor of the code panel. */
export default function CodeEditor({
  language = "javascript",
  content,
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
      value={content}
      beforeMount={() => applyTheme(opacity)}
      onMount={onMount}
      onChange={(value) => onChange(value ?? "")}
      options={{ minimap: { enabled: false }, automaticLayout: true }}
    />
  );
}
