import { HiPaperAirplane } from "react-icons/hi2";
import { InputField } from "@/components/form/InputField";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { mergeClasses } from "@/utils/mergeClasses";

export interface QuestionBarProps {
  question: string;
  onQuestionChange: (question: string) => void;
  onSend: () => void;
  canSend: boolean;
}

/** The typed-question field joined to its Send button; Enter released sends too. */
export function QuestionBar({
  question,
  onQuestionChange,
  onSend,
  canSend,
}: QuestionBarProps) {
  return (
    <GlassLayout className="flex rounded-xl p-2">
      <InputField
        aria-label="Question"
        placeholder="Type a question..."
        value={question}
        onChange={(event) => onQuestionChange(event.target.value)}
        onKeyUp={(event) => {
          if (event.key === "Enter") onSend();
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
  );
}
