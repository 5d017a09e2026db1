import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { useCognito } from "@/hooks/signin/useCognito";
import { isRefusedRenewal, signOutLocally } from "@/hooks/signin/userPool";
import { fakeShell } from "@/tests/support/fakeShell";
import { makeJwt, nowSeconds } from "@/tests/support/jwtFixtures";

const ENDPOINT = "https://127.0.0.1:9/idp/";
const idToken = makeJwt({ exp: nowSeconds() + 3600, sub: "s-1" });
const accessToken = makeJwt({ exp: nowSeconds() + 3600, username: "s-1" });

function answerRefresh() {
  const fetch = vi.fn(
    async () =>
      new Response(
        JSON.stringify({
          AuthenticationResult: {
            IdToken: idToken,
            AccessToken: accessToken,
            ExpiresIn: 3600,
            TokenType: "Bearer",
          },
        }),
        {
          status: 200,
          headers: { "Content-Type": "application/x-amz-json-1.1" },
        },
      ),
  );
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

beforeEach(() => {
  fakeShell.settings = {
    USER_POOL_ID: "eu-west-1_Pool1",
    USER_POOL_CLIENT_ID: "client-1",
    USER_POOL_ENDPOINT: ENDPOINT,
  };
  localStorage.clear();
  signOutLocally();
  return () => vi.unstubAllGlobals();
});

describe("useCognito", () => {
  it("verifyOTP without a waiting sign-in yields nothing and says so", async () => {
    const { result } = renderHook(() => useCognito());
    let answer: unknown = "unset";
    await act(async () => {
      answer = await result.current.verifyOTP("123456");
    });
    expect(answer).toBeUndefined();
    expect(result.current.error).toBe("No user to verify");
  });

  it("refreshSession without a user or a refresh token fails and stops loading", async () => {
    const { result } = renderHook(() => useCognito());
    await act(async () => {
      await expect(result.current.refreshSession()).rejects.toThrow(
        "No user or refresh token provided",
      );
    });
    expect(result.current.error).toBe("No user or refresh token provided");
    expect(result.current.loading).toBe(false);
  });

  it("renews by user name and refresh token in a page that never signed in", async () => {
    const fetch = answerRefresh();
    const { result } = renderHook(() => useCognito());

    let session: Awaited<ReturnType<typeof result.current.refreshSession>>;
    await act(async () => {
      session = await result.current.refreshSession("Ann@Example.com", "r-1");
    });

    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(ENDPOINT);
    expect(new Headers(init.headers).get("X-Amz-Target")).toBe(
      "AWSCognitoIdentityProviderService.InitiateAuth",
    );
    expect(JSON.parse(init.body as string)).toMatchObject({
      ClientId: "client-1",
      AuthFlow: "REFRESH_TOKEN_AUTH",
      AuthParameters: { REFRESH_TOKEN: "r-1" },
    });
    expect(session!.getIdToken().getJwtToken()).toBe(idToken);
    // No new refresh token was issued: the given one is kept.
    expect(session!.getRefreshToken().getToken()).toBe("r-1");
    expect(result.current.user?.getUsername()).toBe("Ann@Example.com");
    expect(result.current.loading).toBe(false);
    // The token cache is memory only.
    expect(localStorage.length).toBe(0);
  });

  it("logout forgets the signed-in user's tokens, and with nobody signed in yields false", async () => {
    answerRefresh();
    const { result } = renderHook(() => useCognito());
    await act(async () => {
      await result.current.refreshSession("Ann@Example.com", "r-1");
    });
    const user = result.current.user!;
    expect(user.getSignInUserSession()).not.toBeNull();

    await expect(result.current.logout()).resolves.toBe(true);
    let cached: unknown = "unset";
    user.getSession((error: unknown, session: unknown) => {
      cached = error ? null : session;
    });
    expect(cached).toBeNull();
    await expect(result.current.logout()).resolves.toBe(false);
  });
});

describe("isRefusedRenewal", () => {
  const error = (fields: Record<string, unknown>) =>
    Object.assign(new Error("x"), fields);
  it.each([
    [
      "a refused refresh token",
      error({ code: "NotAuthorizedException" }),
      true,
    ],
    ["an unknown user", error({ code: "UserNotFoundException" }), true],
    [
      "a renewal that yielded no session",
      new Error("Failed to refresh token"),
      true,
    ],
    ["no connection", error({ code: "NetworkError" }), false],
    ["a provider fault", error({ code: "InternalErrorException" }), false],
    ["throttling", error({ code: "TooManyRequestsException" }), false],
    ["a 5xx without a type", error({ statusCode: 503 }), false],
    ["an unreadable answer", new TypeError("cannot read"), false],
    ["the core's plain-text rejection", "Failed to write the store", false],
    ["no failure value at all", undefined, false],
  ])("%s -> %s", (_, failure, refused) => {
    expect(isRefusedRenewal(failure)).toBe(refused);
  });
});
