import type { SessionMessage } from "@/hooks/sessions/sessionTypes";

/** How a stored message is drawn on the details page. */
export type MessageView = "hidden" | "bubble" | "useCase" | "ai";

const HEARD_SENDERS = new Set([
  "Interviewer",
  "Others",
  "Vision-Image-Analysis",
]);

export function messageView(message: SessionMessage): MessageView {
  // The set-up's own document feeds the header instead of the list.
  if (message.sender === "file" && message.metadata) return "hidden";
  if (HEARD_SENDERS.has(message.sender)) return "bubble";
  if (message.sender === "usecase") return "useCase";
  return "ai";
}
