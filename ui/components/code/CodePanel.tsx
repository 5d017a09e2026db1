import { lazy, Suspense, useCallback, useState } from "react";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import type {
  JudgeLanguage,
  SubmissionResult,
} from "@/hooks/code/judge0.types";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { useJudge0 } from "@/hooks/code/useJudge0";
import { useIntervieweeStore } from "@/stores/interviewee.store";
import { extractCode, pickInitialLanguage } from "@/utils/code";
import { CodeNavigator } from "./CodeNavigator";
import { CodeResponse } from "./CodeResponse";
import { ExecutionResult } from "./ExecutionResult";
import { copyCode, downloadCode } from "./codeActions";
import { NO_CODE_TEXT, newEntry, type CodeEntry } from "./codeEntry";

// Monaco is large: it loads when the Code tab first shows the editor.
const CodeEditor = lazy(() => import("./CodeEditor"));

export interface CodePanelProps {
  /** The interview client's code messages. */
  codes: CodeMessage[];
}

function EditorLoading() {
  return (
    <div className="flex size-full items-center justify-center text-gray-200">
      Loading...
    </div>
  );
}

/** The Code tab: generated code to read, edit, copy, download and run. */
export function CodePanel({ codes }: CodePanelProps) {
  const [current, setCurrent] = useState<CodeEntry | null>(null);
  const [lang, setLang] = useState<JudgeLanguage | null>(null);
  const tab = useCodePanelTab((state) => state.tab);
  const setTab = useCodePanelTab((state) => state.setTab);
  const { jLanguages } = useJudge0();
  const codingLanguage = useIntervieweeStore(
    (state) => state.interviewee?.primaryCodingLang,
  );

  // The initial language is picked again whenever the list or the interview's
  // language changes, replacing an earlier choice.
  const [pickedFor, setPickedFor] = useState<{
    list: JudgeLanguage[];
    coding: string;
  } | null>(null);
  if (
    jLanguages &&
    jLanguages.length > 0 &&
    codingLanguage &&
    (pickedFor?.list !== jLanguages || pickedFor.coding !== codingLanguage)
  ) {
    setPickedFor({ list: jLanguages, coding: codingLanguage });
    const pick = pickInitialLanguage(jLanguages, codingLanguage);
    if (pick) setLang(pick);
  }

  // Stepping to an entry (or following a new one) shows it as it was generated.
  const showIndex = useCallback(
    (index: number) => {
      const code = codes[index];
      setCurrent(code ? { ...code } : null);
    },
    [codes],
  );

  const onEdit = (text: string) =>
    setCurrent((entry) =>
      entry
        ? { ...entry, text, type: "coding_ai_response", edited: true }
        : { ...newEntry(text), edited: true },
    );

  const onExecResult = (execResult: SubmissionResult) => {
    setCurrent((entry) => ({ ...(entry ?? newEntry("")), execResult }));
    setTab("execution");
  };

  const editorContent = !current
    ? NO_CODE_TEXT
    : current.edited
      ? current.text
      : extractCode(current.text) || NO_CODE_TEXT;

  return (
    <div className="flex size-full flex-col gap-2 p-2">
      <CodeNavigator
        code={current}
        length={codes.length}
        copy={() => current && void copyCode(current)}
        download={() => current && downloadCode(current)}
        onIndexChange={showIndex}
      />
      <div className="min-h-0 flex-1 overflow-hidden rounded-xl bg-purple-500/20">
        {tab === "editor" ? (
          <Suspense fallback={<EditorLoading />}>
            <CodeEditor content={editorContent} onChange={onEdit} />
          </Suspense>
        ) : (
          <ExecutionResult result={current?.execResult ?? null} />
        )}
      </div>
      <CodeResponse
        lang={lang}
        code={current?.text ?? null}
        onLangChange={setLang}
        onExecResult={onExecResult}
      />
    </div>
  );
}
