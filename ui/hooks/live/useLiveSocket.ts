import { useEffect, useState, useSyncExternalStore } from "react";
import { getPageSetting } from "@/config/pageSettings";
import { useSessionStore } from "@/stores/session.store";
import type { ServiceVocabulary } from "./aiSocket.types";
import {
  LiveSocketClient,
  type LiveSocketEnvironment,
  type LiveSocketOptions,
} from "./LiveSocketClient";

function pageEnvironment(vocabulary: ServiceVocabulary): LiveSocketEnvironment {
  return {
    serviceUrl: () => getPageSetting(vocabulary.setting),
    idToken: () => useSessionStore.getState().session?.idToken,
    createSocket: (address) => new WebSocket(address),
  };
}

/** One client per page; it disconnects when the page goes away. */
export function useLiveSocket(
  vocabulary: ServiceVocabulary,
  options: LiveSocketOptions,
) {
  const [client] = useState(
    () =>
      new LiveSocketClient(vocabulary, pageEnvironment(vocabulary), options),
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
