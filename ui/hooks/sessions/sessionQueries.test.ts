import { beforeEach, describe, expect, it, vi } from "vitest";
import axios, { type InternalAxiosRequestConfig } from "axios";
import {
  checkedSessionDetails,
  checkedSessionList,
  sessionDetailsQuery,
  sessionListQuery,
} from "@/hooks/sessions/sessionQueries";
import type { AiServiceName } from "@/hooks/sessions/sessionTypes";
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

const EMPTY_LIST = { sessions: [], total_sessions: 0 };
const INTERVIEW: AiServiceName = "The interview service";
const HELP: AiServiceName = "The help service";

beforeEach(async () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  useSessionStore.setState({ session: { userId: "u-1" } });
  await SessionService.open();
});

describe("session list and details requests", () => {
  it("asks user_id, skip and limit in that order, with module only for interviews", async () => {
    const { api, sent } = service(EMPTY_LIST);
    await run(
      sessionListQuery(
        api,
        INTERVIEW,
        "interviewee-history",
        20,
        10,
        "interviewee",
      ),
    );
    await run(sessionListQuery(api, HELP, "help-history", 0, 5));
    expect(sent).toEqual([
      "/get_session_ids_by_user_id?user_id=u-1&skip=20&limit=10&module=interviewee",
      "/get_session_ids_by_user_id?user_id=u-1&skip=0&limit=5",
    ]);
    expect(sessionListQuery(api, HELP, "help-history", 0, 5).queryKey).toEqual([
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
    const { api, sent } = service(EMPTY_LIST);
    await run(sessionListQuery(api, HELP, "help-history", 0, 10));
    expect(sent).toEqual([
      "/get_session_ids_by_user_id?user_id=stored-9&skip=0&limit=10",
    ]);
  });

  it("leaves user_id out when there is no session at all", async () => {
    useSessionStore.setState({ session: undefined });
    const { api, sent } = service(EMPTY_LIST);
    await run(sessionListQuery(api, HELP, "help-history", 0, 10));
    expect(sent).toEqual(["/get_session_ids_by_user_id?skip=0&limit=10"]);
  });

  it("keeps a null details body as no session, and sends the id as a parameter", async () => {
    const { api, sent } = service(null);
    await expect(
      run(sessionDetailsQuery(api, HELP, "help-details", "a b&c")),
    ).resolves.toBeNull();
    expect(sent).toEqual(["/get_session_by_id?session_id=a+b%26c"]);
  });
});

const entry = (id: unknown) => ({
  session_id: id,
  module: "interviewee",
  timestamp: "2026-11-30T18:00:00Z",
});
const message = (content: unknown) => ({ sender: "interview-ai", content });
const unreadable = `${INTERVIEW} sent an answer the app cannot read.`;

describe("list answers are checked as they arrive", () => {
  it.each<[string, unknown]>([
    ["an HTML page", "<!doctype html><html><body>Portal</body></html>"],
    ["a list in place of the answer", []],
    ["an empty body", ""],
    ["no sessions key", { total_sessions: 3 }],
    ["sessions that are no list", { sessions: "none" }],
    ["a total that is no number", { sessions: [], total_sessions: "3" }],
  ])("%s fails the list with one sentence", (_case, body) => {
    expect(() => checkedSessionList(body, INTERVIEW)).toThrow(unreadable);
  });

  it("takes a null body as no sessions", () => {
    expect(checkedSessionList(null, INTERVIEW)).toEqual({
      sessions: [],
      total_sessions: 0,
      skipped: 0,
    });
  });

  it("leaves out each unreadable row alone and counts it; extra fields pass", () => {
    const list = checkedSessionList(
      {
        sessions: [
          { ...entry("s-1"), note: "kept" },
          entry(null),
          { session_id: "s-3" },
          entry(7),
          "row",
        ],
        total_sessions: 5,
        server: "v2",
      },
      INTERVIEW,
    );
    expect(list.sessions.map((row) => row.session_id)).toEqual(["s-1", "7"]);
    expect(list).toMatchObject({ skipped: 3, total_sessions: 5 });
  });
});

describe("details answers are checked as they arrive", () => {
  it.each<[string, unknown]>([
    ["an HTML page", "<html></html>"],
    ["messages that are no list", { messages: { 0: message("x") } }],
  ])("%s fails the details with one sentence", (_case, body) => {
    expect(() => checkedSessionDetails(body, INTERVIEW)).toThrow(unreadable);
  });

  it("leaves out messages whose content is no text; the rest keep their order", () => {
    const details = checkedSessionDetails(
      {
        messages: [
          message("first"),
          message(null),
          message(42),
          { content: "no sender" },
          { ...message("last"), metadata: null },
        ],
      },
      INTERVIEW,
    );
    expect(details?.messages.map((m) => m.content)).toEqual(["first", "last"]);
    expect(details?.skipped).toBe(3);
  });

  it("keeps the set-up's document without a text: only its metadata is shown", () => {
    const file = {
      sender: "file",
      content: null,
      metadata: { job_title: "Dev", filename: "cv.pdf" },
    };
    const details = checkedSessionDetails(
      { messages: [file, { ...file, metadata: undefined }] },
      INTERVIEW,
    );
    expect(details?.messages).toEqual([
      {
        sender: "file",
        content: "",
        metadata: { job_title: "Dev", filename: "cv.pdf" },
      },
    ]);
    expect(details?.skipped).toBe(1);
  });

  it("reads an answer without messages as a session with none", () => {
    expect(checkedSessionDetails({}, INTERVIEW)).toEqual({
      messages: [],
      skipped: 0,
    });
  });
});
