import { AiMessage } from "@/components/answer/AiMessage";
import { MessageBubble } from "@/components/answer/MessageBubble";
import type { SessionMessage } from "@/hooks/sessions/sessionTypes";
import { epochMillis } from "@/utils/formatDate";
import { messageView } from "./messageView";
import { UseCaseCard } from "./UseCaseCard";

export function SessionDetailsChat({
  messages,
}: {
  messages: SessionMessage[];
}) {
  return (
    <div className="flex size-full flex-col gap-3 overflow-y-auto p-2">
      {messages.map((message, index) => {
        const key = `${index}-${message.sender}`;
        const time = epochMillis(message.timestamp);
        switch (messageView(message)) {
          case "hidden":
            return null;
          case "bubble":
            return (
              // A stored message without a readable time shows no time at all.
              <MessageBubble
                key={key}
                text={message.content}
                timestamp={time ?? null}
              />
            );
          case "useCase":
            return <UseCaseCard key={key} content={message.content} />;
          case "ai":
            return (
              <AiMessage
                key={key}
                text={message.content}
                date={time}
                direction="end"
              />
            );
        }
      })}
    </div>
  );
}
