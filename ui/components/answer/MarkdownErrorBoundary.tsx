import { Component, type ReactNode } from "react";
import { PlainText } from "./PlainText";

interface Props {
  /** The markdown text being drawn, shown as it is if drawing it fails. */
  text: string;
  children: ReactNode;
}

/**
 * Keeps a failure to draw one text inside its bubble: the text is shown as it is, and
 * the rest of the page goes on. The text stays plain from then on, even as it grows,
 * so a text that breaks the drawing is not drawn again.
 */
export class MarkdownErrorBoundary extends Component<
  Props,
  { failed: boolean }
> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? (
      <PlainText text={this.props.text} />
    ) : (
      this.props.children
    );
  }
}
