import { HiSparkles } from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";
import { ChatAvatar } from "./ChatAvatar";
import { formatChatTime } from "./formatTime";
import { Markdown } from "./Markdown";

export interface AiMessageProps {
  /** Markdown text of the answer (growing while it streams). */
  text: string;
  /** When the answer was finished; no footer without it. */
  date?: Date | string | number;
  direction?: "start" | "end";
}

/** The bubble of an AI answer. */
export function AiMessage({ text, date, direction = "start" }: AiMessageProps) {
  return (
    <div
      className={mergeClasses(
        "chat w-full",
        direction === "end" ? "chat-end" : "chat-start",
      )}
    >
      <ChatAvatar>
        <HiSparkles aria-label="AI" className="size-5" />
      </ChatAvatar>
      <div className="chat-bubble w-full max-w-full bg-purple-500/30 text-gray-100 backdrop-blur-md">
        <Markdown content={text} />
      </div>
      {date !== undefined && (
        <div className="chat-footer text-xs text-gray-300 opacity-80">
          {formatChatTime(date)}
        </div>
      )}
    </div>
  );
}
