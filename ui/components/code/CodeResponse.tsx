import { useState } from "react";
import Select from "react-select";
import { HiCodeBracket, HiCommandLine, HiPlay } from "react-icons/hi2";
import { AnimatedToggle } from "@/components/form/AnimatedToggle";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import type {
  JudgeLanguage,
  SubmissionResult,
} from "@/hooks/code/judge0.types";
import {
  useCodePanelTab,
  type CodePanelTab,
} from "@/hooks/code/useCodePanelTab";
import { useJudge0 } from "@/hooks/code/useJudge0";
import { extractCode } from "@/hooks/code/codeText";
import { alertText } from "@/utils/alertText";
import { describeError } from "@/utils/describeError";

export interface CodeResponseProps {
  /** The selected language, or null. */
  lang: JudgeLanguage | null;
  /** The current entry's text (markdown around the code), or null without an entry. */
  code: string | null;
  onLangChange: (lang: JudgeLanguage | null) => void;
  onExecResult: (result: SubmissionResult) => void;
}

interface LanguageOption {
  value: number;
  label: string;
}

const TABS = ["editor", "execution"] as const satisfies readonly [
  CodePanelTab,
  CodePanelTab,
];

/** The code panel's bottom bar: language, Editor/Execution switch and Execute. */
export function CodeResponse({
  lang,
  code,
  onLangChange,
  onExecResult,
}: CodeResponseProps) {
  const { jLanguages, jLanguagesLoading, executeCode } = useJudge0();
  const { tab, setTab } = useCodePanelTab();
  const [running, setRunning] = useState(false);
  const [runError, setRunError] = useState<unknown>(null);

  const options: LanguageOption[] = (jLanguages ?? []).map((language) => ({
    value: language.id,
    label: language.name,
  }));
  const selected = lang ? { value: lang.id, label: lang.name } : null;

  const execute = async () => {
    if (!code || !lang) return;
    setRunning(true);
    setRunError(null);
    try {
      onExecResult(
        await executeCode({ langId: lang.id, code: extractCode(code) }),
      );
    } catch (error) {
      console.error("Code execution failed:", describeError(error));
      setRunError(error);
    } finally {
      setRunning(false);
    }
  };

  return (
    <>
      {runError !== null && (
        <ErrorAlert
          className="shrink-0"
          error={`The code could not be run: ${alertText(runError, "the service did not answer")}`}
        />
      )}
      <div className="grid shrink-0 grid-cols-4 items-center gap-2 rounded-xl bg-purple-500/20 p-2 backdrop-blur-md">
        <Select<LanguageOption>
          unstyled
          aria-label="Language"
          options={options}
          value={selected}
          isLoading={jLanguagesLoading}
          menuPlacement="top"
          onChange={(option) =>
            onLangChange(
              jLanguages?.find((language) => language.id === option?.value) ??
                null,
            )
          }
          classNames={{
            control: () =>
              "min-h-10 h-10 rounded-lg bg-blue-500/30 px-2 text-sm text-white",
            menu: () => "mb-1 rounded-lg bg-slate-800/95 text-sm text-white",
            option: ({ isFocused }) =>
              isFocused ? "bg-blue-500/40 px-2 py-1" : "px-2 py-1",
            placeholder: () => "text-gray-300",
            loadingIndicator: () => "text-gray-300",
          }}
        />
        <div className="col-span-2">
          <AnimatedToggle<CodePanelTab>
            values={TABS}
            value={tab}
            onChange={setTab}
            renderLeft={() => (
              <span className="flex items-center gap-1 text-sm text-white">
                <HiCodeBracket className="size-4" /> Editor
              </span>
            )}
            renderRight={() => (
              <span className="flex items-center gap-1 text-sm text-white">
                <HiCommandLine className="size-4" /> Execution
              </span>
            )}
          />
        </div>
        <div className="flex justify-end">
          <button
            type="button"
            className="btn border-none bg-blue-600 text-white disabled:bg-blue-900/60"
            disabled={running}
            onClick={() => void execute()}
          >
            <HiPlay className="size-4" />
            Execute
          </button>
        </div>
      </div>
    </>
  );
}
