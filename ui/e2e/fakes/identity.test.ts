import {
  AuthenticationDetails,
  CognitoRefreshToken,
  CognitoUser,
  CognitoUserPool,
  type CognitoUserSession,
} from "amazon-cognito-identity-js";
import {
  afterAll,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import { fetchTrusting, sendControl } from "@/e2e/fakes/http";
import {
  startIdentityProvider,
  type IdentityProvider,
} from "@/e2e/fakes/identity";
import { verifyToken } from "@/e2e/fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "@/e2e/fakes/tls";

// The page's real identity library against the fake pool: proves the SRP maths and the
// provider's answers.

const ada = {
  email: "ada@example.test",
  password: "correct horse",
  sub: "0f6c1d7e-ada",
};
const bob = {
  email: "bob@example.test",
  password: "battery staple",
  sub: "7a1b2c3d-bob",
  phone: "+15550001234",
  smsCode: "123456",
};

let cert: TestCertificate;
let idp: IdentityProvider;
let pool: CognitoUserPool;

type Outcome =
  | { kind: "session"; session: CognitoUserSession }
  | { kind: "mfa"; challenge: string; params: unknown }
  | { kind: "error"; error: Error & { code?: string } };

function signIn(
  email: string,
  password: string,
  user = new CognitoUser({ Username: email, Pool: pool }),
) {
  return new Promise<Outcome>((resolve) =>
    user.authenticateUser(
      new AuthenticationDetails({ Username: email, Password: password }),
      {
        onSuccess: (session) => resolve({ kind: "session", session }),
        onFailure: (error) => resolve({ kind: "error", error }),
        mfaRequired: (challenge, params) =>
          resolve({ kind: "mfa", challenge, params }),
      },
    ),
  );
}

function renew(username: string, token: string) {
  const user = new CognitoUser({ Username: username, Pool: pool });
  return new Promise<Outcome>((resolve) =>
    user.refreshSession(
      new CognitoRefreshToken({ RefreshToken: token }),
      (error, session) =>
        resolve(
          error ? { kind: "error", error } : { kind: "session", session },
        ),
    ),
  );
}

beforeAll(async () => {
  cert = await makeTestCertificate();
  idp = await startIdentityProvider({ tls: cert, users: [ada, bob] });
});

beforeEach(() => {
  vi.stubGlobal("fetch", fetchTrusting(cert.certPem));
  // A fresh pool (and in-memory token cache) per test.
  const store = new Map<string, string>();
  pool = new CognitoUserPool({
    UserPoolId: idp.userPoolId,
    ClientId: idp.clientId,
    endpoint: idp.endpoint,
    Storage: {
      getItem: (key: string) => store.get(key) ?? null,
      setItem: (key: string, value: string) => void store.set(key, value),
      removeItem: (key: string) => void store.delete(key),
      clear: () => store.clear(),
    },
  });
  idp.server.clearLog();
});

afterAll(async () => {
  vi.unstubAllGlobals();
  await idp.close();
  await cert.dispose();
});

describe("fake identity provider with the real client", () => {
  it("signs in with the right password and issues verifiable tokens", async () => {
    const outcome = await signIn("Ada@Example.test", ada.password);
    expect(outcome.kind).toBe("session");
    const session = (outcome as { session: CognitoUserSession }).session;
    expect(session.isValid()).toBe(true);
    const claims = verifyToken(session.getIdToken().getJwtToken());
    expect(claims).toMatchObject({
      sub: ada.sub,
      email: ada.email,
      token_use: "id",
      aud: idp.clientId,
      "cognito:username": ada.sub,
      iss: `${idp.url}/${idp.userPoolId}`,
    });
    expect(session.getIdToken().getExpiration()).toBe(claims.exp);
    expect(verifyToken(session.getAccessToken().getJwtToken())).toMatchObject({
      token_use: "access",
    });
    expect(session.getRefreshToken().getToken()).not.toBe("");
    expect(
      idp
        .log()
        .map((entry) => [
          entry.operation,
          entry.flow ?? entry.challenge,
          entry.status,
        ]),
    ).toEqual([
      ["InitiateAuth", "USER_SRP_AUTH", 200],
      ["RespondToAuthChallenge", "PASSWORD_VERIFIER", 200],
    ]);
  });

  it.each([
    ["a wrong password", ada.email, "correct horsf"],
    ["an unknown address", "nobody@example.test", "whatever1"],
  ])("refuses %s as the provider does", async (_, email, password) => {
    const outcome = await signIn(email, password);
    expect(outcome).toMatchObject({
      kind: "error",
      error: {
        code: "NotAuthorizedException",
        message: "Incorrect username or password.",
      },
    });
    const text = JSON.stringify(idp.log());
    expect(text).not.toContain(password);
    expect(text).not.toContain(email);
  });

  it("renews with a refresh token in a page that never signed in, keeping the refresh token", async () => {
    const first = await signIn(ada.email, ada.password);
    const old = (first as { session: CognitoUserSession }).session;
    await new Promise((resolve) => setTimeout(resolve, 1100));
    const renewed = await renew(ada.email, old.getRefreshToken().getToken());
    expect(renewed.kind).toBe("session");
    const session = (renewed as { session: CognitoUserSession }).session;
    expect(session.getIdToken().getJwtToken()).not.toBe(
      old.getIdToken().getJwtToken(),
    );
    expect(session.getIdToken().payload.iat).toBeGreaterThan(
      old.getIdToken().payload.iat,
    );
    expect(session.getRefreshToken().getToken()).toBe(
      old.getRefreshToken().getToken(),
    );
  });

  // The library retries a refused renewal with back-off for about six seconds.
  it(
    "refuses unknown and revoked refresh tokens with the provider's texts",
    { timeout: 30_000 },
    async () => {
      expect(await renew(ada.email, "not-a-token")).toMatchObject({
        error: {
          code: "NotAuthorizedException",
          message: "Invalid Refresh Token",
        },
      });
      const { refreshToken } = idp.issueTokens(ada.email);
      await sendControl(
        idp.url,
        "refuse-refresh",
        { refused: true },
        cert.certPem,
      );
      expect(await renew(ada.email, refreshToken)).toMatchObject({
        error: {
          code: "NotAuthorizedException",
          message: "Refresh Token has been revoked",
        },
      });
      await sendControl(
        idp.url,
        "refuse-refresh",
        { refused: false },
        cert.certPem,
      );
      expect((await renew(ada.email, refreshToken)).kind).toBe("session");
    },
  );

  it("asks a user with a phone for the SMS code and accepts only the right one", async () => {
    const user = new CognitoUser({ Username: bob.email, Pool: pool });
    expect(await signIn(bob.email, bob.password, user)).toMatchObject({
      kind: "mfa",
      challenge: "SMS_MFA",
      params: { CODE_DELIVERY_DESTINATION: "+*******1234" },
    });
    const answer = (code: string) =>
      new Promise<Outcome>((resolve) =>
        user.sendMFACode(code, {
          onSuccess: (session) => resolve({ kind: "session", session }),
          onFailure: (error) => resolve({ kind: "error", error }),
        }),
      );
    expect(await answer("654321")).toMatchObject({
      error: {
        code: "CodeMismatchException",
        message: "Invalid code received for user",
      },
    });
    const outcome = await answer(bob.smsCode);
    expect(outcome.kind).toBe("session");
    expect(
      verifyToken(
        (outcome as { session: CognitoUserSession }).session
          .getIdToken()
          .getJwtToken(),
      ).sub,
    ).toBe(bob.sub);
    expect(JSON.stringify(idp.log())).not.toContain(bob.smsCode);
  });

  it("issues tokens that expire after the lifetime set through its control", async () => {
    await sendControl(idp.url, "token-lifetime", { seconds: 2 }, cert.certPem);
    const outcome = await signIn(ada.email, ada.password);
    await sendControl(
      idp.url,
      "token-lifetime",
      { seconds: 3600 },
      cert.certPem,
    );
    const token = (
      outcome as { session: CognitoUserSession }
    ).session.getIdToken();
    expect(token.getExpiration() - token.getIssuedAt()).toBe(2);
  });

  it("fails with the library's network error while unreachable, and recovers", async () => {
    await sendControl(idp.url, "reachability", { mode: "drop" }, cert.certPem);
    expect(await signIn(ada.email, ada.password)).toMatchObject({
      error: { message: "Network error" },
    });
    await sendControl(idp.url, "reachability", { mode: "up" }, cert.certPem);
    expect((await signIn(ada.email, ada.password)).kind).toBe("session");
  });
});
