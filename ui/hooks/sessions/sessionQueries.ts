import { queryOptions } from "@tanstack/react-query";
import type { AxiosInstance } from "axios";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import type { SessionDetailsAnswer, SessionListAnswer } from "./sessionTypes";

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

export function sessionListQuery(
  api: AxiosInstance,
  key: "interviewee-history" | "help-history",
  skip: number,
  limit: number,
  module?: string,
) {
  return queryOptions({
    queryKey: [key, skip, limit],
    queryFn: async (): Promise<SessionListAnswer | null> => {
      // Axios keeps this order and leaves out a user_id that is undefined.
      const params = {
        user_id: await currentUserId(),
        skip,
        limit,
        ...(module ? { module } : {}),
      };
      const { data } = await api.get<SessionListAnswer | null>(
        "/get_session_ids_by_user_id",
        { params },
      );
      return data || null;
    },
  });
}

export function sessionDetailsQuery(
  api: AxiosInstance,
  key: "interviewee-details" | "help-details",
  sessionId: string,
  enabled = true,
) {
  return queryOptions({
    queryKey: [key, sessionId],
    enabled,
    queryFn: async (): Promise<SessionDetailsAnswer | null> => {
      const { data } = await api.get<SessionDetailsAnswer | null>(
        "/get_session_by_id",
        { params: { session_id: sessionId } },
      );
      return data || null;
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
