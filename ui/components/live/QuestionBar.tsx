import { HiPaperAirplane } from "react-icons/hi2";
import { InputField } from "@/components/form/InputField";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { mergeClasses } from "@/utils/mergeClasses";

export interface QuestionBarProps {
  question: string;
  onQuestionChange: (question: string) => void;
  onSend: () => void;
  canSend: boolean;
  /** A message or a question that went wrong, shown above the field; null when none. */
  alert?: string | null;
}

/**
 * The typed-question field joined to its Send button. Enter released in the field does
 * what Send does, and only while Send is enabled.
 */
export function QuestionBar({
  question,
  onQuestionChange,
  onSend,
  canSend,
  alert = null,
}: QuestionBarProps) {
  return (
    <div data-testid="question-bar" className="flex flex-col gap-2">
      {alert !== null && <ErrorAlert error={alert} />}
      <GlassLayout className="flex rounded-xl p-2">
        <InputField
          aria-label="Question"
          placeholder="Type a question..."
          value={question}
          onChange={(event) => onQuestionChange(event.target.value)}
          onKeyUp={(event) => {
            if (event.key === "Enter" && canSend) onSend();
          }}
          className="rounded-l-lg rounded-r-none"
        />
        <button
          type="button"
          disabled={!canSend}
          onClick={onSend}
          className={mergeClasses(
            "flex items-center gap-2 rounded-r-lg px-4 font-semibold text-white",
            canSend
              ? "bg-gradient-to-r from-purple-600 to-pink-500"
              : "bg-gray-500",
          )}
        >
          <HiPaperAirplane className="size-4" aria-hidden />
          Send
        </button>
      </GlassLayout>
    </div>
  );
}
