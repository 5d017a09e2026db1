import { analysisEntry, forwardFinal } from "@/hooks/live/useLiveSession";
import { useAudioCommands } from "@/hooks/live/useTranscriptionCommands";
import { useWsContextualHelp } from "@/hooks/live/useWsContextualHelp";
import { AudioDevicePanel } from "./DevicePanel";
import { LiveSessionPage } from "./LiveSessionPage";

/** A live contextual-help session: the system sound is heard, the help service answers. */
export function LiveHelpSession({ sessionId }: { sessionId: string }) {
  const socket = useWsContextualHelp({
    sessionId,
    codingLanguage: "javascript",
    onImageAnalysis: (analysis) =>
      transcription.updateHistory(analysisEntry(analysis)),
  });
  const transcription = useAudioCommands({
    onFinal: (message) => forwardFinal(socket, message),
  });

  return (
    <LiveSessionPage
      socket={socket}
      startTranscription={() => transcription.startAudioTranscription()}
      stopTranscription={transcription.stopAudioTranscription}
      transcriptionFailure={transcription.transcriptionFailure}
      transcriptionEventError={transcription.transcriptionEventError}
      updateHistory={transcription.updateHistory}
      devicePanel={<AudioDevicePanel />}
      history={transcription.history}
      latestTranscription={transcription.latestTranscription}
    />
  );
}
