import { createFileRoute } from "@tanstack/react-router";
import { LiveHelpSession } from "@/components/live/LiveHelpSession";

export const Route = createFileRoute("/(app)/contextualHelp/$sessionId/")({
  component: LiveHelpPage,
});

/** A live contextual-help session: the system sound is heard, the help service answers. */
function LiveHelpPage() {
  const { sessionId } = Route.useParams();
  return <LiveHelpSession sessionId={sessionId} />;
}
