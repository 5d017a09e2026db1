import { createFileRoute } from "@tanstack/react-router";
import { AudioDevicePanel } from "@/components/live/DevicePanel";
import { LiveSessionPage } from "@/components/live/LiveSessionPage";
import { analysisEntry, forwardFinal } from "@/hooks/live/useLiveSession";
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

  return (
    <LiveSessionPage
      socket={socket}
      startTranscription={() => transcription.startAudioTranscription()}
      stopTranscription={transcription.stopAudioTranscription}
      updateHistory={transcription.updateHistory}
      devicePanel={<AudioDevicePanel />}
      history={transcription.history}
      latestTranscription={transcription.latestTranscription}
    />
  );
}
