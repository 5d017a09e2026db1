import { INTERVIEW_VOCABULARY } from "./aiSocket.types";
import type { LiveSocketOptions } from "./LiveSocketClient";
import { useLiveSocket } from "./useLiveSocket";

/** The live interview's conversation with the interview service. */
export function useWsInterviewee(options: LiveSocketOptions) {
  return useLiveSocket(INTERVIEW_VOCABULARY, options);
}
