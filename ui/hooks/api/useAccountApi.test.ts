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

describe("checkEmailIfExist", () => {
  function wrapper({ children }: { children: ReactNode }) {
    return createElement(
      QueryClientProvider,
      { client: new QueryClient() },
      children,
    );
  }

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
