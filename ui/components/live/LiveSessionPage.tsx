import {
  useLiveSession,
  type LiveConversation,
  type LiveSessionParts,
} from "@/hooks/live/useLiveSession";
import { useScreenshot } from "@/hooks/live/useScreenshot";
import { LiveSessionView, type LiveSessionViewProps } from "./LiveSessionView";

/** What a live page reads from and drives on its service's WebSocket client. */
export interface LiveSessionSocket
  extends
    LiveConversation,
    Pick<
      LiveSessionViewProps,
      "aiMessages" | "aiStreamingMessage" | "isAiStreaming"
    > {
  isConnected: boolean;
  error: string | null;
}

export interface LiveSessionPageProps
  extends
    Pick<
      LiveSessionParts,
      | "startTranscription"
      | "stopTranscription"
      | "transcriptionFailure"
      | "transcriptionEventError"
      | "updateHistory"
    >,
    Pick<
      LiveSessionViewProps,
      "devicePanel" | "history" | "latestTranscription" | "codePanel"
    > {
  socket: LiveSessionSocket;
}

/** A live session's screen wired to its socket, its transcription and the screenshots. */
export function LiveSessionPage({
  socket,
  startTranscription,
  stopTranscription,
  transcriptionFailure,
  transcriptionEventError,
  updateHistory,
  ...view
}: LiveSessionPageProps) {
  const screenshots = useScreenshot();
  const session = useLiveSession({
    conversation: socket,
    socketError: socket.error,
    startTranscription,
    stopTranscription,
    transcriptionFailure,
    transcriptionEventError,
    updateHistory,
    takeScreenShot: screenshots.takeScreenShot,
  });

  return (
    <LiveSessionView
      {...view}
      question={{
        question: session.question,
        onQuestionChange: session.setQuestion,
        onSend: session.sendQuestion,
        canSend: socket.isConnected,
        alert: session.questionAlert,
      }}
      controls={{
        isSessionStart: session.running,
        canScreenShot: socket.isConnected,
        onStartSession: () => void session.start(),
        onStopSession: () => void session.stop(),
        onScreenShot: session.screenshot,
      }}
      alert={session.alert}
      shots={screenshots.shotHistory}
      aiMessages={socket.aiMessages}
      aiStreamingMessage={socket.aiStreamingMessage}
      isAiStreaming={socket.isAiStreaming}
    />
  );
}
