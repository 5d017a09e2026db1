import { HiChatBubbleLeftRight } from "react-icons/hi2";
import { MessageBubble } from "@/components/answer/MessageBubble";
import type {
  TranscriptEntry,
  TranscriptionEvent,
} from "@/hooks/live/transcription.types";
import { EmptyConversation } from "./EmptyConversation";
import { useStickToBottom } from "./useStickToBottom";

export interface TranscriptListProps {
  history: TranscriptEntry[];
  /** The `data` of the latest message that was not a final; only a partial has a text. */
  latest?: TranscriptionEvent["data"];
}

/** The transcript: every line heard, asked or analysed, then the partial line. */
export function TranscriptList({ history, latest }: TranscriptListProps) {
  const partial = latest && "text" in latest ? latest.text : undefined;
  const { end, onScroll } = useStickToBottom(latest);

  if (history.length === 0 && !partial) {
    return (
      <EmptyConversation
        icon={<HiChatBubbleLeftRight className="size-20" aria-hidden />}
      />
    );
  }
  return (
    <div
      data-testid="transcript-list"
      onScroll={onScroll}
      className="flex size-full min-h-0 flex-col overflow-y-auto"
    >
      {history.map((entry, index) => (
        <MessageBubble
          key={`${entry.uuid}-${index}`}
          text={entry.text}
          timestamp={entry.timestamp}
          caption={entry.caption}
        />
      ))}
      {partial && <MessageBubble text={partial} />}
      <div ref={end} />
    </div>
  );
}
