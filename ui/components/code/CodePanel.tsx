import { lazy, Suspense, useCallback, useState } from "react";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import type {
  JudgeLanguage,
  SubmissionResult,
} from "@/hooks/code/judge0.types";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { useCodeWork, type CodeWork } from "@/hooks/code/useCodeWork";
import { useJudge0 } from "@/hooks/code/useJudge0";
import { useIntervieweeStore } from "@/stores/interviewee.store";
import { extractCode, pickInitialLanguage } from "@/hooks/code/codeText";
import { CodeNavigator } from "./CodeNavigator";
import { CodeResponse } from "./CodeResponse";
import { ExecutionResult } from "./ExecutionResult";
import { copyCode, downloadCode } from "./codeActions";
import { NO_CODE_TEXT, newEntry, type CodeEntry } from "@/hooks/code/codeEntry";

// Monaco is large: it loads when the Code tab first shows the editor.
const CodeEditor = lazy(() => import("./CodeEditor"));

export interface CodePanelProps {
  /** The interview client's code messages. */
  codes: CodeMessage[];
  /** Where edits and results are kept; the panel keeps its own when not given. */
  work?: CodeWork;
}

function EditorLoading() {
  return (
    <div className="flex size-full items-center justify-center text-gray-200">
      Loading...
    </div>
  );
}

/** The Code tab: generated code to read, edit, copy, download and run. */
export function CodePanel({ codes, work: given }: CodePanelProps) {
  const ownWork = useCodeWork();
  const work = given ?? ownWork;
  // The shown entry's id; its edited or executed copy, when there is one, is shown.
  const [shownId, setShownId] = useState<number | null>(null);
  const current: CodeEntry | null =
    shownId === null
      ? null
      : (work.entries[shownId] ??
        codes.find((code) => code.id === shownId) ??
        null);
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

  // Stepping to an entry (or following a new one) shows it with the user's work on it.
  const showIndex = useCallback(
    (index: number) => setShownId(codes[index]?.id ?? null),
    [codes],
  );

  const onEdit = (text: string) => {
    const shown = current ?? newEntry("");
    work.update(shown.id, (saved) => ({
      ...(saved ?? shown),
      text,
      type: "coding_ai_response",
      edited: true,
    }));
    setShownId(shown.id);
  };

  // Bound to the entry shown when Execute was pressed: the result belongs to the code
  // that ran, even if another entry is shown (or it was edited) by the time it arrives.
  const ran = current ?? newEntry("");
  const onExecResult = (execResult: SubmissionResult) => {
    work.update(ran.id, (saved) => ({ ...(saved ?? ran), execResult }));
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
