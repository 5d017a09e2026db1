import { beforeEach, describe, expect, it, vi } from "vitest";
import { createElement, type ReactNode } from "react";
import { act, renderHook } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import axios, {
  AxiosHeaders,
  type AxiosAdapter,
  type InternalAxiosRequestConfig,
} from "axios";
import { getUserId, getUserWorkspaces } from "@/hooks/api/useAccountApi";
import { useAuthApi } from "@/hooks/api/useAuthApi";
import { fakeShell } from "@/tests/support/fakeShell";

let sent: InternalAxiosRequestConfig[];

function answer(data: unknown) {
  const adapter: AxiosAdapter = async (config) => {
    sent.push(config);
    return { data, status: 200, statusText: "OK", headers: {}, config };
  };
  vi.spyOn(axios.defaults, "adapter", "get").mockReturnValue(adapter);
}

function wrapper({ children }: { children: ReactNode }) {
  return createElement(
    QueryClientProvider,
    { client: new QueryClient() },
    children,
  );
}

beforeEach(() => {
  sent = [];
  fakeShell.settings = {
    ACCOUNT_API_URL: "https://account.test",
    MAIN_API_URL: "https://main.test",
  };
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

describe("sign-in look-ups", () => {
  it("send the given token directly, with the JSON type", async () => {
    answer({ result: { user_id: "42" } });
    await expect(getUserId("tok")).resolves.toBe("42");
    answer({ result: { user_data: { workspaces: [{ id: 7 }, { id: 8 }] } } });
    await expect(getUserWorkspaces("tok")).resolves.toEqual([
      { id: 7 },
      { id: 8 },
    ]);

    expect(sent.map((c) => [c.method, c.url])).toEqual([
      ["get", "https://account.test/api/v1/user-account/settings"],
      ["post", "https://main.test/api/v1/login"],
    ]);
    for (const config of sent) {
      const headers = AxiosHeaders.from(config.headers);
      expect(headers.get("Authorization")).toBe("type=user_token;token=tok");
      expect(headers.get("Content-Type")).toBe("application/json");
    }
    expect(sent[1].data).toBeUndefined();
  });

  it.each([
    ["getUserId", () => getUserId("tok")],
    ["getUserWorkspaces", () => getUserWorkspaces("tok")],
  ])("%s yields nothing for an answer without result", async (_, lookUp) => {
    answer({});
    await expect(lookUp()).resolves.toBeUndefined();
  });

  it("getUserWorkspaces fails on a result without user data", async () => {
    answer({ result: {} });
    await expect(getUserWorkspaces("tok")).rejects.toThrow();
  });
});

const ACCOUNT = "The account service sent an answer the app cannot read.";
const USER = "The user service sent an answer the app cannot read.";
const HTML = "<!doctype html><html><body>Sign in to the Wi-Fi</body></html>";

describe("answers of the wrong shape fail the look-up with one sentence", () => {
  it.each<[string, () => Promise<unknown>, unknown, string]>([
    ["getUserId: an HTML page", () => getUserId("tok"), HTML, ACCOUNT],
    ["getUserId: null", () => getUserId("tok"), null, ACCOUNT],
    [
      "getUserId: an id of the wrong type",
      () => getUserId("tok"),
      { result: { user_id: { id: 42 } } },
      ACCOUNT,
    ],
    [
      "getUserWorkspaces: an HTML page",
      () => getUserWorkspaces("tok"),
      HTML,
      USER,
    ],
    ["getUserWorkspaces: null", () => getUserWorkspaces("tok"), null, USER],
    [
      "getUserWorkspaces: a workspace without an id",
      () => getUserWorkspaces("tok"),
      { result: { user_data: { workspaces: [{ name: "Home" }] } } },
      USER,
    ],
    [
      "getUserWorkspaces: workspaces that are no list",
      () => getUserWorkspaces("tok"),
      { result: { user_data: { workspaces: "none" } } },
      USER,
    ],
  ])("%s", async (_case, lookUp, body, sentence) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    answer(body);
    await expect(lookUp()).rejects.toThrow(sentence);
  });

  it("extra fields pass, and a numeric id is the user's id", async () => {
    answer({ result: { user_id: 42, language: "en" }, took: 3 });
    await expect(getUserId("tok")).resolves.toBe(42);
  });
});

describe("checkEmailIfExist", () => {
  it("answers an empty address without a request", async () => {
    answer({ result: true });
    const { result } = renderHook(() => useAuthApi(), { wrapper });
    let rs: unknown;
    await act(async () => {
      rs = await result.current.checkEmailIfExist.mutateAsync("");
    });
    expect(rs).toEqual({ exists: false });
    expect(sent).toEqual([]);
  });

  it("posts the address as typed to the public path, without Authorization", async () => {
    answer({ result: false, message: "User does not exist" });
    const { result } = renderHook(() => useAuthApi(), { wrapper });
    let rs: unknown;
    await act(async () => {
      rs = await result.current.checkEmailIfExist.mutateAsync("Ann@X.io");
    });
    expect(rs).toEqual({ result: false, message: "User does not exist" });
    expect(sent).toHaveLength(1);
    expect(`${sent[0].baseURL}${sent[0].url}`).toBe(
      "https://main.test/api/v3/user/check",
    );
    expect(JSON.parse(sent[0].data as string)).toEqual({ email: "Ann@X.io" });
    expect(AxiosHeaders.from(sent[0].headers).has("Authorization")).toBe(false);
  });
});

describe("checkEmailIfExist with answers of the wrong shape", () => {
  it.each<[string, unknown]>([
    ["an HTML page", HTML],
    ["null", null],
    ["a result that is no flag", { result: "yes" }],
    ["a message that is no text", { result: false, message: 404 }],
  ])("%s fails the check with one sentence", async (_case, body) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    answer(body);
    const { result } = renderHook(() => useAuthApi(), { wrapper });
    await act(async () => {
      await expect(
        result.current.checkEmailIfExist.mutateAsync("ann@x.io"),
      ).rejects.toThrow(USER);
    });
  });
});
