import { PiWaveformBold } from "react-icons/pi";
import { ChatAvatar } from "./ChatAvatar";
import { formatChatTime } from "./formatTime";
import { Markdown } from "./Markdown";

export interface MessageBubbleProps {
  /** Markdown text of what was heard or asked. */
  text: string;
  /**
   * Milliseconds since the Unix epoch. Left out, the footer shows the current time (a
   * line still being heard); null, there is no footer (a stored line without a time).
   */
  timestamp?: number | null;
  /** Markdown text shown in a box above the text (a screenshot's caption). */
  caption?: string;
}

/** The bubble of a transcript line, a typed question or a screenshot analysis. */
export function MessageBubble({
  text,
  timestamp,
  caption,
}: MessageBubbleProps) {
  return (
    <div className="chat chat-start w-full">
      <ChatAvatar>
        <PiWaveformBold aria-label="voice" className="size-5" />
      </ChatAvatar>
      <div className="chat-bubble w-full max-w-full bg-purple-500/30 text-gray-100 backdrop-blur-md">
        {caption !== undefined && (
          <div
            data-testid="bubble-caption"
            className="mb-2 w-full rounded-lg bg-purple-900/80 p-2 text-center capitalize"
          >
            <Markdown content={caption} />
          </div>
        )}
        <Markdown content={text} />
      </div>
      {timestamp !== null && (
        <div className="chat-footer text-xs text-gray-300 opacity-80">
          {formatChatTime(timestamp)}
        </div>
      )}
    </div>
  );
}
