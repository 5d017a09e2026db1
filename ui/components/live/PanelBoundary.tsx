import { Component, type ErrorInfo, type ReactNode } from "react";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { describeError } from "@/utils/describeError";

interface PanelBoundaryProps {
  /** The panel in the user's words, as the start of a sentence ("The transcript"). */
  panel: string;
  children: ReactNode;
}

/**
 * Keeps a failure while drawing one panel of a live session inside that panel: it
 * shows a short alert in the panel's place, and the session and the other panels go on.
 */
export class PanelBoundary extends Component<
  PanelBoundaryProps,
  { failed: boolean }
> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error(
      `${this.props.panel} could not be drawn:`,
      describeError(error),
      info.componentStack,
    );
  }

  render() {
    if (this.state.failed) {
      return <ErrorAlert error={`${this.props.panel} could not be shown.`} />;
    }
    return this.props.children;
  }
}
