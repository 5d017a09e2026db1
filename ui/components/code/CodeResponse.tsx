import { useId } from "react";
import Select from "react-select";
import { HiCodeBracket, HiCommandLine, HiPlay } from "react-icons/hi2";
import { AnimatedToggle } from "@/components/form/AnimatedToggle";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import type { JudgeLanguage } from "@/hooks/code/judge0.types";
import {
  useCodePanelTab,
  type CodePanelTab,
} from "@/hooks/code/useCodePanelTab";
import { useJudge0, type ExecuteRequest } from "@/hooks/code/useJudge0";
import { extractCode } from "@/hooks/code/codeText";
import { alertText } from "@/utils/alertText";
import { skippedRowsText } from "@/utils/checkedAnswer";

export interface CodeResponseProps {
  /** The selected language, or null. */
  lang: JudgeLanguage | null;
  /** The current entry's text (markdown around the code), or null without an entry. */
  code: string | null;
  /** Set while the current entry's run waits for the service. */
  running: boolean;
  /** Why the current entry's last run failed, or null. */
  runFailure: string | null;
  onLangChange: (lang: JudgeLanguage | null) => void;
  onExecute: (request: ExecuteRequest) => void;
}

interface LanguageOption {
  value: number;
  label: string;
}

const TABS = ["editor", "execution"] as const satisfies readonly [
  CodePanelTab,
  CodePanelTab,
];

/** Why nothing can run at all, when the language list gives nothing to choose. */
function languagesUnavailable(
  languages: JudgeLanguage[] | undefined,
  error: Error | null,
): string | null {
  if (!languages && error)
    return `The languages could not be loaded: ${alertText(error, "the service did not answer")}`;
  if (languages?.length === 0)
    return "The code-execution service offers no languages.";
  return null;
}

/** The code panel's bottom bar: language, Editor/Execution switch and Execute. */
export function CodeResponse({
  lang,
  code,
  running,
  runFailure,
  onLangChange,
  onExecute,
}: CodeResponseProps) {
  const { jLanguages, jLanguagesSkipped, jLanguagesErrors, jLanguagesLoading } =
    useJudge0();
  const { tab, setTab } = useCodePanelTab();
  const unavailableId = useId();
  const unavailable = languagesUnavailable(jLanguages, jLanguagesErrors);
  const skipped = skippedRowsText(jLanguagesSkipped, "language");

  const options: LanguageOption[] = (jLanguages ?? []).map((language) => ({
    value: language.id,
    label: language.name,
  }));
  const selected = lang ? { value: lang.id, label: lang.name } : null;

  const execute = () => {
    if (!code || !lang) return;
    onExecute({ langId: lang.id, code: extractCode(code) });
  };

  return (
    <>
      {unavailable !== null && (
        <div id={unavailableId} className="shrink-0">
          <ErrorAlert error={unavailable} />
        </div>
      )}
      {skipped && (
        <p role="status" className="shrink-0 px-1 text-xs text-amber-200">
          {skipped}
        </p>
      )}
      {runFailure !== null && (
        <ErrorAlert className="shrink-0" error={runFailure} />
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
            disabled={running || unavailable !== null}
            aria-describedby={unavailable !== null ? unavailableId : undefined}
            onClick={execute}
          >
            <HiPlay className="size-4" />
            Execute
          </button>
        </div>
      </div>
    </>
  );
}
