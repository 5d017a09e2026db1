import { createFileRoute } from "@tanstack/react-router";
import { AudioDevicePanel } from "@/components/live/DevicePanel";
import { LiveSessionView } from "@/components/live/LiveSessionView";
import {
  analysisEntry,
  forwardFinal,
  useLiveSession,
} from "@/hooks/live/useLiveSession";
import { useScreenshot } from "@/hooks/live/useScreenshot";
import { useAudioCommands } from "@/hooks/live/useTranscriptionCommands";
import { useWsContextualHelp } from "@/hooks/live/useWsContextualHelp";

export const Route = createFileRoute("/(app)/contextualHelp/$sessionId/")({
  component: LiveHelpPage,
});

/** A live contextual-help session: the system sound is heard, the help service answers. */
function LiveHelpPage() {
  const { sessionId } = Route.useParams();
  const socket = useWsContextualHelp({
    sessionId,
    codingLanguage: "javascript",
    onImageAnalysis: (analysis) =>
      transcription.updateHistory(analysisEntry(analysis)),
  });
  const transcription = useAudioCommands({
    onFinal: (message) => forwardFinal(socket, message),
  });
  const screenshots = useScreenshot();
  const session = useLiveSession({
    conversation: socket,
    startTranscription: () => transcription.startAudioTranscription(),
    stopTranscription: transcription.stopAudioTranscription,
    updateHistory: transcription.updateHistory,
    takeScreenShot: screenshots.takeScreenShot,
  });

  return (
    <LiveSessionView
      devicePanel={<AudioDevicePanel />}
      history={transcription.history}
      latestTranscription={transcription.latestTranscription}
      question={{
        question: session.question,
        onQuestionChange: session.setQuestion,
        onSend: session.sendQuestion,
      }}
      controls={{
        isSessionStart: socket.isConnected,
        onStartSession: () => void session.start(),
        onStopSession: () => void session.stop(),
        onScreenShot: session.screenshot,
      }}
      shots={screenshots.shotHistory}
      aiMessages={socket.aiMessages}
      aiStreamingMessage={socket.aiStreamingMessage}
      isAiStreaming={socket.isAiStreaming}
    />
  );
}
