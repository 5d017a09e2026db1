import { beforeEach, describe, expect, it } from "vitest";
import axios, { type InternalAxiosRequestConfig } from "axios";
import {
  sessionDetailsQuery,
  sessionListQuery,
} from "@/hooks/sessions/sessionQueries";
import { SessionService } from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";

function service(data: unknown) {
  const sent: string[] = [];
  const api = axios.create({
    adapter: (config: InternalAxiosRequestConfig) => {
      sent.push(axios.getUri(config));
      return Promise.resolve({
        status: 200,
        data,
        headers: {},
        statusText: "",
        config,
      });
    },
  });
  return { api, sent };
}

const run = <T>(options: { queryFn?: unknown }) =>
  (options.queryFn as () => Promise<T>)();

beforeEach(async () => {
  useSessionStore.setState({ session: { userId: "u-1" } });
  await SessionService.open();
});

describe("session list and details requests", () => {
  it("asks user_id, skip and limit in that order, with module only for interviews", async () => {
    const { api, sent } = service({ sessions: [], total_sessions: 0 });
    await run(
      sessionListQuery(api, "interviewee-history", 20, 10, "interviewee"),
    );
    await run(sessionListQuery(api, "help-history", 0, 5));
    expect(sent).toEqual([
      "/get_session_ids_by_user_id?user_id=u-1&skip=20&limit=10&module=interviewee",
      "/get_session_ids_by_user_id?user_id=u-1&skip=0&limit=5",
    ]);
    expect(sessionListQuery(api, "help-history", 0, 5).queryKey).toEqual([
      "help-history",
      0,
      5,
    ]);
  });

  it("reads the user from the stored record before the session store is filled", async () => {
    useSessionStore.setState({ session: undefined });
    await SessionService.useStore({
      get: <T>() => Promise.resolve({ userId: "stored-9" } as T),
      set: () => Promise.resolve(),
      delete: () => Promise.resolve(true),
      save: () => Promise.resolve(),
    });
    const { api, sent } = service(null);
    await run(sessionListQuery(api, "help-history", 0, 10));
    expect(sent).toEqual([
      "/get_session_ids_by_user_id?user_id=stored-9&skip=0&limit=10",
    ]);
  });

  it("leaves user_id out when there is no session at all", async () => {
    useSessionStore.setState({ session: undefined });
    const { api, sent } = service(null);
    await run(sessionListQuery(api, "help-history", 0, 10));
    expect(sent).toEqual(["/get_session_ids_by_user_id?skip=0&limit=10"]);
  });

  it.each([null, ""])("turns a body of %j into no answer", async (body) => {
    const { api, sent } = service(body);
    await expect(
      run(sessionListQuery(api, "help-history", 0, 10)),
    ).resolves.toBeNull();
    await expect(
      run(sessionDetailsQuery(api, "help-details", "a b&c")),
    ).resolves.toBeNull();
    expect(sent[1]).toBe("/get_session_by_id?session_id=a+b%26c");
  });
});
