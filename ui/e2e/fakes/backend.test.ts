import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBackend, type Backend } from "@/e2e/fakes/backend";
import { fetchTrusting, sendControl } from "@/e2e/fakes/http";
import { signToken } from "@/e2e/fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "@/e2e/fakes/tls";

const ada = {
  email: "ada@example.test",
  sub: "sub-ada",
  userId: "42",
  firstName: "Ada",
  lastName: "Lovelace",
  createdAt: "2026-01-02T03:04:05.000Z",
  workspaces: [{ id: 7 }, { id: 9 }],
};

let cert: TestCertificate;
let backend: Backend;
let request: typeof fetch;
const token = signToken({ sub: ada.sub });
const auth = `type=user_token;token=${token}`;

async function call(
  base: string,
  method: string,
  path: string,
  headers: Record<string, string> = {},
  body?: string,
) {
  const response = await request(`${base}${path}`, { method, headers, body });
  return {
    status: response.status,
    body: (await response.json()) as Record<string, unknown>,
  };
}
const settings = (headers: Record<string, string>) =>
  call(backend.accountApi.url, "GET", "/api/v1/user-account/settings", headers);
const login = (headers: Record<string, string>, body?: string) =>
  call(backend.mainApi.url, "POST", "/api/v1/login", headers, body);
const check = (
  email: unknown,
  headers: Record<string, string> = { "Content-Type": "application/json" },
) =>
  call(
    backend.mainApi.url,
    "POST",
    "/api/v3/user/check",
    headers,
    JSON.stringify({ email }),
  );

beforeAll(async () => {
  cert = await makeTestCertificate();
  backend = await startBackend({ tls: cert, users: [ada] });
  request = fetchTrusting(cert.certPem);
});

afterAll(async () => {
  await backend.close();
  await cert.dispose();
});

describe("account API and main backend fakes", () => {
  it("answers the e-mail check without authentication", async () => {
    expect(await check("ADA@example.test")).toEqual({
      status: 200,
      body: { result: true },
    });
    expect(await check("eve@example.test")).toEqual({
      status: 200,
      body: { result: false, message: "User does not exist" },
    });
    expect(
      (await check("ada@example.test", { "Content-Type": "text/plain" }))
        .status,
    ).toBe(415);
    expect((await check(undefined)).status).toBe(400);
    expect(
      (
        await call(
          backend.accountApi.url,
          "POST",
          "/api/v3/user/check",
          {},
          "{}",
        )
      ).status,
    ).toBe(404);
  });

  it("gives the user id and the account data to the user's token", async () => {
    expect(await settings({ Authorization: auth })).toMatchObject({
      status: 200,
      body: { result: { user_id: "42" } },
    });
    expect(
      await login(
        { Authorization: auth, "Content-Type": "application/json" },
        "{}",
      ),
    ).toEqual({
      status: 200,
      body: {
        result: {
          user_data: {
            first_name: "Ada",
            last_name: "Lovelace",
            email: ada.email,
            createdAt: ada.createdAt,
            workspaces: [{ id: 7 }, { id: 9 }],
          },
        },
      },
    });
    expect((await login({ Authorization: auth })).status).toBe(200);
    expect(
      (
        await login(
          { Authorization: auth, "Content-Type": "application/json" },
          '{"a":1}',
        )
      ).status,
    ).toBe(400);
  });

  it.each([
    ["no header", {}, "missing"],
    ["a Bearer header", { Authorization: `Bearer ${token}` }, "format"],
    [
      "a space after the semicolon",
      { Authorization: `type=user_token; token=${token}` },
      "format",
    ],
    [
      "an expired token",
      {
        Authorization: `type=user_token;token=${signToken({ sub: ada.sub }, -1)}`,
      },
      "expired",
    ],
    [
      "a forged token",
      { Authorization: `type=user_token;token=${token.slice(0, -4)}AAAA` },
      "signature",
    ],
  ])(
    "refuses %s with 401 and logs why, without the token",
    async (_, headers, reason) => {
      backend.accountApi.clearLog();
      expect((await settings(headers)).status).toBe(401);
      expect(backend.accountApi.log()).toMatchObject([
        { status: 401, authorization: reason },
      ]);
      expect(JSON.stringify(backend.accountApi.log())).not.toContain(
        token.split(".")[2],
      );
    },
  );

  it("is steered by controls: workspaces and forced answers", async () => {
    const main = backend.mainApi.url;
    await sendControl(
      main,
      "workspaces",
      { email: ada.email, workspaces: [] },
      cert.certPem,
    );
    expect((await login({ Authorization: auth })).body).toMatchObject({
      result: { user_data: { workspaces: [] } },
    });
    await expect(
      sendControl(
        main,
        "workspaces",
        { email: ada.email, workspaces: [{}] },
        cert.certPem,
      ),
    ).rejects.toThrow(/400/);
    await sendControl(
      main,
      "workspaces",
      { email: ada.email, workspaces: ada.workspaces },
      cert.certPem,
    );

    backend.mainApi.clearLog();
    await sendControl(
      main,
      "fail-next",
      { path: "/api/v1/login", status: 401, count: 1 },
      cert.certPem,
    );
    expect((await login({ Authorization: auth })).status).toBe(401);
    expect((await login({ Authorization: auth })).status).toBe(200);
    expect(backend.mainApi.log()).toMatchObject([
      { path: "/api/v1/login", status: 401, forced: true },
      { path: "/api/v1/login", status: 200, authorization: "ok", sub: ada.sub },
    ]);
  });
});
