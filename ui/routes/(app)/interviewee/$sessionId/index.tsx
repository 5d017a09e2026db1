import { createFileRoute } from "@tanstack/react-router";
import { CodePanel } from "@/components/code/CodePanel";
import {
  AudioDevicePanel,
  MicDevicePanel,
} from "@/components/live/DevicePanel";
import { LiveSessionView } from "@/components/live/LiveSessionView";
import {
  analysisEntry,
  forwardFinal,
  useLiveSession,
} from "@/hooks/live/useLiveSession";
import { useScreenshot } from "@/hooks/live/useScreenshot";
import { useTranscription } from "@/hooks/live/useTranscription";
import { useWsInterviewee } from "@/hooks/live/useWsInterviewee";
import { useIntervieweeStore } from "@/stores/interviewee.store";

export const Route = createFileRoute("/(app)/interviewee/$sessionId/")({
  component: LiveInterviewPage,
});

/**
 * A live interview. The set-up's record says where the other party's voice comes from;
 * without one (the page was reloaded) it is a phone interview in javascript.
 */
function LiveInterviewPage() {
  const { sessionId } = Route.useParams();
  const interviewee = useIntervieweeStore((state) => state.interviewee);
  const socket = useWsInterviewee({
    sessionId,
    codingLanguage: interviewee?.primaryCodingLang || "javascript",
    onImageAnalysis: (analysis) =>
      transcription.updateHistory(analysisEntry(analysis)),
  });
  const transcription = useTranscription(
    interviewee?.interviewtype === "live" ? "live" : "phone",
    { onFinal: (message) => forwardFinal(socket, message) },
  );
  const screenshots = useScreenshot();
  const session = useLiveSession({
    conversation: socket,
    startTranscription: () => transcription.startTranscription(),
    stopTranscription: transcription.stopTranscription,
    updateHistory: transcription.updateHistory,
    takeScreenShot: screenshots.takeScreenShot,
  });

  return (
    <LiveSessionView
      devicePanel={
        transcription.source === "audio" ? (
          <AudioDevicePanel />
        ) : (
          <MicDevicePanel />
        )
      }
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
      codePanel={<CodePanel codes={socket.codeMessages} />}
    />
  );
}
