import { useEffect, useState, useSyncExternalStore } from "react";
import { getPageSetting } from "@/config/pageSettings";
import type { RefreshSession } from "@/hooks/signin/tokenRenewal";
import { useCognito } from "@/hooks/signin/useCognito";
import { useSessionStore } from "@/stores/session.store";
import type { ServiceVocabulary } from "./aiSocket.types";
import {
  LiveSocketClient,
  type LiveSocketEnvironment,
  type LiveSocketOptions,
} from "./LiveSocketClient";
import { renewedSocketToken } from "./socketToken";

function pageEnvironment(
  vocabulary: ServiceVocabulary,
  refresh: RefreshSession,
): LiveSocketEnvironment {
  return {
    serviceUrl: () => getPageSetting(vocabulary.setting),
    idToken: () => useSessionStore.getState().session?.idToken,
    renewIdToken: () => renewedSocketToken(refresh),
    createSocket: (address) => new WebSocket(address),
  };
}

/** One client per page; it disconnects when the page goes away. */
export function useLiveSocket(
  vocabulary: ServiceVocabulary,
  options: LiveSocketOptions,
) {
  // Stable for the component's life, like the client made with it.
  const { refreshSession } = useCognito();
  const [client] = useState(
    () =>
      new LiveSocketClient(
        vocabulary,
        pageEnvironment(vocabulary, refreshSession),
        options,
      ),
  );
  useEffect(() => {
    client.configure(options);
  });
  useEffect(() => () => client.disconnect(), [client]);
  const state = useSyncExternalStore(client.subscribe, client.getState);
  return {
    ...state,
    connect: client.connect,
    disconnect: client.disconnect,
    sendTextMessage: client.sendTextMessage,
    sendImageMessage: client.sendImageMessage,
    isOpen: client.isOpen,
  };
}
