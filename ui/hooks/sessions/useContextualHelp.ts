import { useMutation } from "@tanstack/react-query";
import { useHelpClient } from "@/hooks/api/clients";
import { buildHelpFormData, type HelpRequest } from "./sessionForms";
import {
  MULTIPART_HEADERS,
  sessionDetailsQuery,
  sessionListQuery,
} from "./sessionQueries";
import { checkedAnswer } from "@/utils/checkedAnswer";
import {
  initSessionAnswerSchema,
  type AiServiceName,
  type InitSessionAnswer,
} from "./sessionTypes";

const SERVICE: AiServiceName = "The help service";

/** The contextual-help service's session operations: create, list a page, read one. */
export function useContextualHelp() {
  const { api } = useHelpClient();

  const initHelpSession = useMutation({
    retry: false,
    mutationFn: async (record: HelpRequest): Promise<InitSessionAnswer> => {
      const { data } = await api.post<unknown>(
        "/init_server",
        buildHelpFormData(record),
        { headers: MULTIPART_HEADERS },
      );
      return checkedAnswer(initSessionAnswerSchema, data, SERVICE);
    },
  });

  return {
    initHelpSession,
    helpSessionsQuery: (skip: number, limit: number) =>
      sessionListQuery(api, SERVICE, "help-history", skip, limit),
    helpDetailsQuery: (sessionId: string, enabled = true) =>
      sessionDetailsQuery(api, SERVICE, "help-details", sessionId, enabled),
  };
}
