import { useMutation } from "@tanstack/react-query";
import { useHelpClient } from "@/hooks/api/clients";
import { buildHelpFormData, type HelpRequest } from "./sessionForms";
import {
  MULTIPART_HEADERS,
  sessionDetailsQuery,
  sessionListQuery,
} from "./sessionQueries";
import type { InitSessionAnswer } from "./sessionTypes";

/** The contextual-help service's session operations: create, list a page, read one. */
export function useContextualHelp() {
  const { api } = useHelpClient();

  const initHelpSession = useMutation({
    retry: false,
    mutationFn: async (record: HelpRequest) => {
      const { data } = await api.post<InitSessionAnswer | null>(
        "/init_server",
        buildHelpFormData(record),
        { headers: MULTIPART_HEADERS },
      );
      return data;
    },
  });

  return {
    initHelpSession,
    helpSessionsQuery: (skip: number, limit: number) =>
      sessionListQuery(api, "help-history", skip, limit),
    helpDetailsQuery: (sessionId: string, enabled = true) =>
      sessionDetailsQuery(api, "help-details", sessionId, enabled),
  };
}
