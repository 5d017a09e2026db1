import { HELP_VOCABULARY } from "./aiSocket.types";
import type { LiveSocketOptions } from "./LiveSocketClient";
import { useLiveSocket } from "./useLiveSocket";

/**
 * The live help session's conversation with the contextual-help service. It ignores
 * generated code, so its `codeMessages` stay empty.
 */
export function useWsContextualHelp(options: LiveSocketOptions) {
  return useLiveSocket(HELP_VOCABULARY, options);
}
