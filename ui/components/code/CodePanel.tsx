import { lazy, Suspense, useMemo, useState } from "react";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import type { JudgeLanguage } from "@/hooks/code/judge0.types";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { useCodeWork, type CodeWork } from "@/hooks/code/useCodeWork";
import { useJudge0 } from "@/hooks/code/useJudge0";
import { useIntervieweeStore } from "@/stores/interviewee.store";
import { extractCode, pickInitialLanguage } from "@/hooks/code/codeText";
import { CodeNavigator } from "./CodeNavigator";
import { CodeResponse } from "./CodeResponse";
import { ExecutionResult } from "./ExecutionResult";
import { copyCode, downloadCode } from "./codeActions";
import {
  NO_CODE_TEXT,
  OWN_ENTRY_ID,
  listedEntries,
  newEntry,
  type CodeEntry,
} from "@/hooks/code/codeEntry";

// Monaco is large: it loads when the Code tab first shows the editor.
const CodeEditor = lazy(() => import("./CodeEditor"));

export interface CodePanelProps {
  /** The interview client's code messages. */
  codes: CodeMessage[];
  /** Where the user's work on the entries is kept; the panel keeps its own when not given. */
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
  const listed = listedEntries(codes, work.entries);
  // The shown entry's id; its worked-on copy, when there is one, is shown.
  const [shownId, setShownId] = useState<number | null>(null);
  const current: CodeEntry | null =
    shownId === null
      ? null
      : (work.entries[shownId] ??
        listed.find((code) => code.id === shownId) ??
        null);
  // With no entry shown, the panel's own entry holds what the user did.
  const target = current ?? work.entries[OWN_ENTRY_ID] ?? newEntry("");
  const tab = useCodePanelTab((state) => state.tab);
  const { jLanguages } = useJudge0();
  const codingLanguage = useIntervieweeStore(
    (state) => state.interviewee?.primaryCodingLang,
  );

  // The entry's own choice when the list still holds it, else the one that fits the
  // interview's coding language.
  const initialLanguage = useMemo(
    () =>
      jLanguages && codingLanguage
        ? pickInitialLanguage(jLanguages, codingLanguage)
        : null,
    [jLanguages, codingLanguage],
  );
  const lang: JudgeLanguage | null =
    jLanguages?.find((language) => language.id === target.languageId) ??
    initialLanguage;

  // Stepping to an entry (or following a new one) shows it with the user's work on it.
  const showIndex = (index: number) => setShownId(listed[index]?.id ?? null);

  const onEdit = (text: string) => {
    work.amend(target, { text, type: "coding_ai_response", edited: true });
    setShownId(target.id);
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
        length={listed.length}
        copy={() => current && void copyCode(current)}
        download={() => current && downloadCode(current)}
        onIndexChange={showIndex}
      />
      <div className="min-h-0 flex-1 overflow-hidden rounded-xl bg-purple-500/20">
        {tab === "editor" ? (
          <Suspense fallback={<EditorLoading />}>
            {/* One editor per entry, so each opens with that entry's text. */}
            <CodeEditor
              key={target.id}
              initialContent={editorContent}
              onChange={onEdit}
            />
          </Suspense>
        ) : (
          <ExecutionResult result={current?.execResult ?? null} />
        )}
      </div>
      <CodeResponse
        lang={lang}
        code={current?.text ?? null}
        running={current?.running ?? false}
        runFailure={current?.runFailure ?? null}
        onLangChange={(language) =>
          work.amend(target, { languageId: language?.id })
        }
        // Bound to the entry shown now: its result or failure lands there whenever it comes.
        onExecute={(request) => current && work.run(current, request)}
      />
    </div>
  );
}
