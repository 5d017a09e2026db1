import { HiSparkles } from "react-icons/hi2";
import { AiMessage } from "@/components/answer/AiMessage";
import type { AnswerMessage } from "@/hooks/live/aiSocket.types";
import { EmptyConversation } from "./EmptyConversation";
import { useStickToBottom } from "./useStickToBottom";

export interface AiMessageListProps {
  messages: AnswerMessage[];
  /** The answer being streamed. */
  latest: string;
}

/** The finished answers, then the one still streaming. */
export function AiMessageList({ messages, latest }: AiMessageListProps) {
  const { end, onScroll } = useStickToBottom(latest);

  if (messages.length === 0 && !latest) {
    return (
      <EmptyConversation
        icon={<HiSparkles className="size-20" aria-hidden />}
      />
    );
  }
  return (
    <div
      data-testid="ai-message-list"
      onScroll={onScroll}
      className="flex size-full min-h-0 flex-col overflow-y-auto"
    >
      {messages.map((message) => (
        <AiMessage
          key={message.id}
          text={message.content}
          date={message.timestamp}
        />
      ))}
      {latest && <AiMessage text={latest} />}
      <div ref={end} />
    </div>
  );
}
