import { queryOptions } from "@tanstack/react-query";
import type { AxiosInstance } from "axios";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { checkedAnswer, checkedRows } from "@/utils/checkedAnswer";
import {
  sessionDetailsAnswerSchema,
  sessionEntrySchema,
  sessionListAnswerSchema,
  sessionMessageSchema,
  type SessionDetails,
  type SessionList,
  type AiServiceName,
} from "./sessionTypes";

/**
 * The signed-in user's id. The home page asks its lists as soon as the window opens,
 * before the session store has been filled, so the stored record is read then.
 */
export async function currentUserId(): Promise<string | undefined> {
  const fromStore = useSessionStore.getState().session?.userId;
  if (fromStore) return fromStore;
  try {
    return (await SessionService.getSession())?.userId;
  } catch {
    return undefined;
  }
}

/**
 * A list answer as the page's own list; one unreadable session is left out alone. A
 * null body is how the services answer a user without sessions of that kind.
 */
export function checkedSessionList(
  data: unknown,
  service: AiServiceName,
): SessionList {
  if (data === null) return { sessions: [], total_sessions: 0, skipped: 0 };
  const answer = checkedAnswer(sessionListAnswerSchema, data, service);
  const { rows, skipped } = checkedRows(
    sessionEntrySchema,
    answer.sessions,
    service,
  );
  return {
    sessions: rows,
    total_sessions: answer.total_sessions ?? undefined,
    skipped,
  };
}

/**
 * A details answer as the page's own session, or null when the service answered no
 * session at all (a null body); one unreadable message is left out alone.
 */
export function checkedSessionDetails(
  data: unknown,
  service: AiServiceName,
): SessionDetails | null {
  if (data === null) return null;
  const answer = checkedAnswer(sessionDetailsAnswerSchema, data, service);
  const { rows, skipped } = checkedRows(
    sessionMessageSchema,
    answer.messages ?? [],
    service,
  );
  return { messages: rows, skipped };
}

export function sessionListQuery(
  api: AxiosInstance,
  service: AiServiceName,
  key: "interviewee-history" | "help-history",
  skip: number,
  limit: number,
  module?: string,
) {
  return queryOptions({
    queryKey: [key, skip, limit],
    queryFn: async (): Promise<SessionList> => {
      // Axios keeps this order and leaves out a user_id that is undefined.
      const params = {
        user_id: await currentUserId(),
        skip,
        limit,
        ...(module ? { module } : {}),
      };
      const { data } = await api.get<unknown>("/get_session_ids_by_user_id", {
        params,
      });
      return checkedSessionList(data, service);
    },
  });
}

export function sessionDetailsQuery(
  api: AxiosInstance,
  service: AiServiceName,
  key: "interviewee-details" | "help-details",
  sessionId: string,
  enabled = true,
) {
  return queryOptions({
    queryKey: [key, sessionId],
    enabled,
    queryFn: async (): Promise<SessionDetails | null> => {
      const { data } = await api.get<unknown>("/get_session_by_id", {
        params: { session_id: sessionId },
      });
      return checkedSessionDetails(data, service);
    },
  });
}

/** Multipart bodies go out with this header; the HTTP layer adds the boundary. */
export const MULTIPART_HEADERS = { "Content-Type": "multipart/form-data" };

/** A kind's list query at a given page, as the history and home pages take it. */
export type SessionListQuery = (
  skip: number,
  limit: number,
) => ReturnType<typeof sessionListQuery>;
