import { AiMessage } from "@/components/answer/AiMessage";
import { MessageBubble } from "@/components/answer/MessageBubble";
import type { SessionMessage } from "@/hooks/sessions/sessionTypes";
import { messageView } from "./messageView";
import { UseCaseCard } from "./UseCaseCard";

function epochMillis(timestamp: string | undefined): number | undefined {
  if (!timestamp) return undefined;
  const millis = new Date(timestamp).getTime();
  return Number.isNaN(millis) ? undefined : millis;
}

export function SessionDetailsChat({
  messages,
}: {
  messages: SessionMessage[];
}) {
  return (
    <div className="flex size-full flex-col gap-3 overflow-y-auto p-2">
      {messages.map((message, index) => {
        const key = `${index}-${message.sender}`;
        switch (messageView(message)) {
          case "hidden":
            return null;
          case "bubble":
            return (
              <MessageBubble
                key={key}
                text={message.content}
                timestamp={epochMillis(message.timestamp)}
              />
            );
          case "useCase":
            return <UseCaseCard key={key} content={message.content} />;
          case "ai":
            return (
              <AiMessage
                key={key}
                text={message.content}
                date={message.timestamp}
                direction="end"
              />
            );
        }
      })}
    </div>
  );
}
