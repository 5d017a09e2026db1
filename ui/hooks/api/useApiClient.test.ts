import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  AxiosError,
  AxiosHeaders,
  type AxiosResponse,
  type InternalAxiosRequestConfig,
} from "axios";
import type { CognitoUserSession } from "amazon-cognito-identity-js";
import { createApiClient } from "@/hooks/api/useApiClient";
import {
  SignedOutDuringRenewal,
  type RefreshSession,
} from "@/hooks/signin/tokenRenewal";
import { signOut } from "@/hooks/signin/signOut";
import {
  SESSION_KEY,
  SessionService,
  type Session,
} from "@/services/session.service";
import { useSessionStore } from "@/stores/session.store";
import { fakeShell } from "@/tests/support/fakeShell";
import { makeJwt, nowSeconds } from "@/tests/support/jwtFixtures";

const BASE = "https://api.test/api/v1";
const expiredId = makeJwt({ exp: nowSeconds() - 60, sub: "old" });
const freshId = makeJwt({ exp: nowSeconds() + 3600, sub: "old" });
const renewedId = makeJwt({ exp: nowSeconds() + 7200, sub: "new" });

function record(idToken: string): Session {
  return {
    accessToken: "access-old",
    expireAt: nowSeconds() - 60,
    idToken,
    refreshToken: "refresh-old",
    username: "Ann@Example.com",
    userId: "42",
    workspaceId: 7,
  };
}

function identitySession(idToken: string): CognitoUserSession {
  return {
    getIdToken: () => ({
      getJwtToken: () => idToken,
      getExpiration: () => nowSeconds() + 7200,
    }),
    getAccessToken: () => ({ getJwtToken: () => "access-new" }),
    getRefreshToken: () => ({ getToken: () => "refresh-old" }),
  } as unknown as CognitoUserSession;
}

type Answer = number | "no answer";

/** A service behind a local adapter: answers each request by the script, records it. */
function service(script: (attempt: number) => Answer = () => 200) {
  const seen: Array<{ url?: string; authorization?: string; type?: string }> =
    [];
  const adapter = async (config: InternalAxiosRequestConfig) => {
    const headers = AxiosHeaders.from(config.headers);
    seen.push({
      url: `${config.baseURL}${config.url}`,
      authorization: headers.get("Authorization") as string | undefined,
      type: headers.get("Content-Type") as string | undefined,
    });
    const answer = script(seen.length);
    if (answer === "no answer") {
      throw new AxiosError("Network Error", "ERR_NETWORK", config);
    }
    const response: AxiosResponse = {
      data: { answer: seen.length },
      status: answer,
      statusText: String(answer),
      headers: {},
      config,
    };
    if (answer >= 400) {
      throw new AxiosError(
        `Request failed with status code ${answer}`,
        "ERR_BAD_REQUEST",
        config,
        null,
        response,
      );
    }
    return response;
  };
  return { seen, adapter };
}

function client(refresh: RefreshSession, script?: (n: number) => Answer) {
  const fake = service(script);
  const api = createApiClient(BASE, refresh);
  api.defaults.adapter = fake.adapter;
  return { api, seen: fake.seen };
}

const renewing = () =>
  vi.fn<RefreshSession>(async () => identitySession(renewedId));

function refusal(code: string, message: string) {
  return Object.assign(new Error(message), { code, name: code });
}

const storedRecord = () => fakeShell.stores.get(".session")?.get(SESSION_KEY);
const signOutCalls = () =>
  fakeShell.calls
    .map((call) => call.cmd)
    .filter((cmd) =>
      ["plugin:store|delete", "plugin:store|save", "go_to_auth"].includes(cmd),
    );

async function signIn(idToken: string) {
  fakeShell.stores.set(".session", new Map([[SESSION_KEY, record(idToken)]]));
  await useSessionStore.getState().init();
  fakeShell.calls = [];
}

let logged: string[];

beforeEach(async () => {
  fakeShell.settings = {
    USER_POOL_ID: "eu-west-1_Test",
    USER_POOL_CLIENT_ID: "client",
  };
  useSessionStore.setState({ session: undefined });
  await SessionService.open();
  logged = [];
  for (const level of ["log", "error", "warn"] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      logged.push(
        args
          .map((a) => (typeof a === "string" ? a : JSON.stringify(a)))
          .join(" "),
      );
    });
  }
});

describe("authenticated client", () => {
  it("sends a fresh id token as is, with the JSON type, and renews nothing", async () => {
    await signIn(freshId);
    const refresh = renewing();
    const { api, seen } = client(refresh);

    await api.get("/things");

    expect(seen).toEqual([
      {
        url: `${BASE}/things`,
        authorization: `type=user_token;token=${freshId}`,
        type: "application/json",
      },
    ]);
    expect(refresh).not.toHaveBeenCalled();
  });

  it("takes the stored record before the page's store is filled", async () => {
    fakeShell.stores.set(".session", new Map([[SESSION_KEY, record(freshId)]]));
    const { api, seen } = client(renewing());
    await api.get("/things");
    expect(seen[0].authorization).toBe(`type=user_token;token=${freshId}`);
  });

  it("renews an expired token once for three requests and sends all with the new one", async () => {
    await signIn(expiredId);
    const refresh = renewing();
    const { api, seen } = client(refresh);

    await Promise.all([api.get("/a"), api.get("/b"), api.get("/c")]);

    expect(refresh).toHaveBeenCalledTimes(1);
    expect(refresh).toHaveBeenCalledWith("Ann@Example.com", "refresh-old");
    expect(seen.map((s) => s.authorization)).toEqual(
      Array(3).fill(`type=user_token;token=${renewedId}`),
    );
    // The renewed record keeps the user, id and workspace of the one in use.
    expect(storedRecord()).toEqual({
      accessToken: "access-new",
      expireAt: expect.any(Number),
      idToken: renewedId,
      refreshToken: "refresh-old",
      username: "Ann@Example.com",
      userId: "42",
      workspaceId: 7,
    });
    expect(useSessionStore.getState().session?.idToken).toBe(renewedId);
    expect(logged).toContain("🔄 Token expired, attempting refresh...");
  });

  it("keeps the record's other keys as they are and invents none", async () => {
    const stored: Record<string, unknown> = {
      ...record(expiredId),
      theme: "dark",
    };
    delete stored.userId;
    delete stored.workspaceId;
    fakeShell.stores.set(".session", new Map([[SESSION_KEY, stored]]));
    await useSessionStore.getState().init();
    const { api } = client(renewing());

    await api.get("/things");

    expect(storedRecord()).toEqual({
      ...stored,
      accessToken: "access-new",
      expireAt: expect.any(Number),
      idToken: renewedId,
    });
    expect(storedRecord()).not.toHaveProperty("userId");
    expect(storedRecord()).not.toHaveProperty("workspaceId");
  });

  it("shares one renewal between clients of the page", async () => {
    await signIn(expiredId);
    const refresh = renewing();
    const first = client(refresh);
    const second = client(refresh);
    await Promise.all([first.api.get("/a"), second.api.get("/b")]);
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("renews once after a 401 and sends the request again with the new token", async () => {
    await signIn(freshId);
    const refresh = renewing();
    const { api, seen } = client(refresh, (n) => (n === 1 ? 401 : 200));

    const response = await api.get("/things");

    expect(response.data).toEqual({ answer: 2 });
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(seen.map((s) => s.authorization)).toEqual([
      `type=user_token;token=${freshId}`,
      `type=user_token;token=${renewedId}`,
    ]);
  });

  it("hands a second 403 to the caller without renewing again", async () => {
    await signIn(freshId);
    const refresh = renewing();
    const { api, seen } = client(refresh, () => 403);

    await expect(api.get("/things")).rejects.toMatchObject({
      response: { status: 403 },
    });
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(seen).toHaveLength(2);
  });

  it.each([
    ["a 500 answer", 500 as Answer],
    ["no answer", "no answer" as Answer],
  ])("passes %s through without renewing", async (_, answer) => {
    await signIn(freshId);
    const refresh = renewing();
    const { api, seen } = client(refresh, () => answer);
    await expect(api.get("/things")).rejects.toBeInstanceOf(AxiosError);
    expect(refresh).not.toHaveBeenCalled();
    expect(seen).toHaveLength(1);
  });

  it("without a session fails with 'No session found' and sends nothing", async () => {
    const refresh = renewing();
    const { api, seen } = client(refresh);
    await expect(api.get("/things")).rejects.toThrow("No session found");
    expect(seen).toHaveLength(0);
    expect(signOutCalls()).toEqual([]);
  });
});

describe("sign-out during a renewal", () => {
  /** A renewal that answers when the test says so. */
  function slowRenewal() {
    let answer: (session: CognitoUserSession) => void = () => undefined;
    const refresh = vi.fn<RefreshSession>(
      () => new Promise((resolve) => (answer = resolve)),
    );
    return { refresh, answer: () => answer(identitySession(renewedId)) };
  }

  it("a renewal that ends after sign-out started writes nothing back", async () => {
    await signIn(expiredId);
    const slow = slowRenewal();
    const { api, seen } = client(slow.refresh);
    const request = api.get("/things");
    await vi.waitFor(() => expect(slow.refresh).toHaveBeenCalled());

    await signOut();
    slow.answer();

    await expect(request).rejects.toBeInstanceOf(SignedOutDuringRenewal);
    expect(seen).toHaveLength(0);
    expect(storedRecord()).toBeUndefined();
    expect(useSessionStore.getState().session).toBeUndefined();
    expect(fakeShell.commands("plugin:store|set")).toEqual([]);
    // The interrupted renewal does not start a second sign-out.
    expect(signOutCalls()).toEqual([
      "plugin:store|delete",
      "plugin:store|save",
      "go_to_auth",
    ]);
  });

  it("a failed sign-out keeps the session, and later renewals store again", async () => {
    await signIn(expiredId);
    vi.spyOn(SessionService, "clearSession").mockRejectedValueOnce(
      new Error("disk full"),
    );
    await expect(signOut()).rejects.toThrow(
      "Failed to sign out. Please try again.",
    );
    expect(useSessionStore.getState().session).toEqual(record(expiredId));
    expect(fakeShell.commands("go_to_auth")).toEqual([]);

    const { api, seen } = client(renewing());
    await api.get("/things");
    expect(seen[0].authorization).toBe(`type=user_token;token=${renewedId}`);
    expect(storedRecord()).toMatchObject({ idToken: renewedId, userId: "42" });
  });
});

describe("failed renewal", () => {
  it.each([
    ["before sending", expiredId, "❌ Token refresh failed:"],
    ["after a 401", freshId, "❌ Token refresh failed after 401/403:"],
  ])(
    "a refused refresh token %s signs out and fails every waiting request",
    async (_, idToken, logText) => {
      await signIn(idToken);
      const refused = refusal(
        "NotAuthorizedException",
        "Refresh Token has expired",
      );
      const refresh = vi.fn<RefreshSession>(async () => {
        throw refused;
      });
      const { api } = client(refresh, () => 401);

      const results = await Promise.allSettled([
        api.get("/a"),
        api.get("/b"),
        api.get("/c"),
      ]);

      expect(refresh).toHaveBeenCalledTimes(1);
      expect(results.map((r) => r.status)).toEqual(Array(3).fill("rejected"));
      for (const result of results) {
        expect((result as PromiseRejectedResult).reason).toBe(refused);
      }
      // The record is deleted and saved before the auth window is asked for.
      expect(signOutCalls()).toEqual([
        "plugin:store|delete",
        "plugin:store|save",
        "go_to_auth",
      ]);
      expect(storedRecord()).toBeUndefined();
      expect(useSessionStore.getState().session).toBeUndefined();
      expect(logged).toContain(`${logText} Refresh Token has expired`);
      for (const line of logged) {
        for (const secret of [
          idToken,
          renewedId,
          "refresh-old",
          "access-old",
        ]) {
          expect(line).not.toContain(secret);
        }
      }
    },
  );

  it.each([
    [
      "the provider cannot be reached",
      refusal("NetworkError", "Network error"),
    ],
    [
      "the provider fails",
      Object.assign(refusal("InternalErrorException", "boom"), {
        statusCode: 500,
      }),
    ],
  ])("keeps the session when %s", async (_, failure) => {
    await signIn(expiredId);
    const refresh = vi.fn<RefreshSession>(async () => {
      throw failure;
    });
    const { api, seen } = client(refresh);

    await expect(api.get("/things")).rejects.toBe(failure);

    expect(seen).toHaveLength(0);
    expect(signOutCalls()).toEqual([]);
    expect(storedRecord()).toEqual(record(expiredId));
    expect(useSessionStore.getState().session).toEqual(record(expiredId));
  });

  it("does not switch windows while the record could not be deleted", async () => {
    await signIn(expiredId);
    vi.spyOn(SessionService, "clearSession").mockRejectedValue(
      new Error("disk full"),
    );
    const refresh = vi.fn<RefreshSession>(async () => {
      throw refusal("NotAuthorizedException", "Invalid Refresh Token");
    });
    const { api } = client(refresh);

    await expect(api.get("/things")).rejects.toThrow("Invalid Refresh Token");
    expect(fakeShell.commands("go_to_auth")).toEqual([]);
    expect(logged).toContain("Failed to clear the session: disk full");
  });

  it("without a session a 401 fails with 'No session found for token refresh'", async () => {
    await signIn(freshId);
    const refresh = renewing();
    const { api } = client(refresh, () => {
      useSessionStore.setState({ session: undefined });
      fakeShell.stores.get(".session")?.delete(SESSION_KEY);
      return 401;
    });
    await expect(api.get("/things")).rejects.toThrow(
      "No session found for token refresh",
    );
    expect(refresh).not.toHaveBeenCalled();
    expect(signOutCalls()).toEqual([]);
  });
});
