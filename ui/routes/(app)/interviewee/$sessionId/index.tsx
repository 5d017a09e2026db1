import { createFileRoute } from "@tanstack/react-router";
import { CodePanel } from "@/components/code/CodePanel";
import {
  AudioDevicePanel,
  MicDevicePanel,
} from "@/components/live/DevicePanel";
import { LiveSessionPage } from "@/components/live/LiveSessionPage";
import { useCodeWork } from "@/hooks/code/useCodeWork";
import { analysisEntry, forwardFinal } from "@/hooks/live/useLiveSession";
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
  // Edits and results outlive the Code tab's panel.
  const codeWork = useCodeWork();

  return (
    <LiveSessionPage
      socket={socket}
      startTranscription={() => transcription.startTranscription()}
      stopTranscription={transcription.stopTranscription}
      transcriptionFailure={transcription.transcriptionFailure}
      transcriptionEventError={transcription.transcriptionEventError}
      updateHistory={transcription.updateHistory}
      devicePanel={
        transcription.source === "audio" ? (
          <AudioDevicePanel />
        ) : (
          <MicDevicePanel />
        )
      }
      history={transcription.history}
      latestTranscription={transcription.latestTranscription}
      codePanel={<CodePanel codes={socket.codeMessages} work={codeWork} />}
    />
  );
}
