import { request } from "node:https";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  HttpError,
  json,
  sendControl,
  startFakeServer,
  type FakeServer,
} from "@/e2e/fakes/http";
import {
  checkUserToken,
  parseUserTokenHeader,
  signToken,
  verifyToken,
} from "@/e2e/fakes/jwt";
import { makeTestCertificate, type TestCertificate } from "@/e2e/fakes/tls";

interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

let cert: TestCertificate;
let fake: FakeServer;

function send(
  method: string,
  path: string,
  headers: Record<string, string> = {},
  body?: string,
): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = request(
      `${fake.url}${path}`,
      { method, headers, ca: cert.certPem },
      (res) => {
        let text = "";
        res.on("data", (chunk) => (text += chunk));
        res.on("end", () =>
          resolve({
            status: res.statusCode ?? 0,
            headers: res.headers,
            body: text,
          }),
        );
      },
    );
    req.on("error", reject);
    req.end(body);
  });
}

beforeAll(async () => {
  cert = await makeTestCertificate();
  fake = await startFakeServer({ tls: cert });
  fake.route("POST", "/echo", (req) => {
    const body = req.json() as { name?: unknown };
    if (typeof body.name !== "string") throw new HttpError(422, "name missing");
    req.note({ name: body.name });
    return json({ hello: body.name, query: req.query.get("q") });
  });
  fake.route("GET", /^\/items\/\d+$/, (req) => json({ path: req.path }));
});

afterAll(async () => {
  await fake.close();
  await cert.dispose();
});

describe("fake HTTPS server", () => {
  it("serves on 127.0.0.1 with the certificate the client trusts", () => {
    expect(fake.url).toMatch(/^https:\/\/127\.0\.0\.1:\d+$/);
  });

  it("routes by method and path and answers with JSON, logging the route's notes", async () => {
    fake.clearLog();
    const ok = await send(
      "POST",
      "/echo?q=1",
      {},
      JSON.stringify({ name: "Ada" }),
    );
    expect(ok.status).toBe(200);
    expect(ok.headers["content-type"]).toBe("application/json");
    expect(JSON.parse(ok.body)).toEqual({ hello: "Ada", query: "1" });
    expect((await send("GET", "/items/42")).body).toBe('{"path":"/items/42"}');
    expect(fake.log()).toMatchObject([
      { method: "POST", path: "/echo", status: 200, name: "Ada" },
      { method: "GET", path: "/items/42", status: 200 },
    ]);
  });

  it.each([
    ["POST", "/echo", "not json", 400],
    ["POST", "/echo", "{}", 422],
    ["GET", "/echo", undefined, 405],
    ["GET", "/nowhere", undefined, 404],
  ])("%s %s with %s answers %i", async (method, path, body, status) => {
    const answer = await send(method, path, {}, body);
    expect(answer.status).toBe(status);
    expect(JSON.parse(answer.body)).toHaveProperty("message");
  });

  it("answers preflights with the asked headers and the caller's origin", async () => {
    const asked =
      "authorization,content-type,x-amz-target,x-amz-user-agent,x-rapidapi-key";
    const answer = await send("OPTIONS", "/echo", {
      Origin: "tavik://localhost",
      "Access-Control-Request-Method": "POST",
      "Access-Control-Request-Headers": asked,
    });
    expect(answer.status).toBe(204);
    expect(answer.headers["access-control-allow-origin"]).toBe(
      "tavik://localhost",
    );
    expect(answer.headers["access-control-allow-headers"]).toBe(asked);
    expect(answer.headers["access-control-allow-methods"]).toContain("POST");
    const plain = await send("GET", "/items/1", {
      Origin: "tavik://localhost",
    });
    expect(plain.headers["access-control-allow-origin"]).toBe(
      "tavik://localhost",
    );
  });

  it("is steered from outside through control hooks", async () => {
    await sendControl(
      fake.url,
      "fail-next",
      { path: "/items/7", status: 500, count: 2 },
      cert.certPem,
    );
    const statuses = [];
    for (let i = 0; i < 3; i++)
      statuses.push((await send("GET", "/items/7")).status);
    expect(statuses).toEqual([500, 500, 200]);

    await sendControl(fake.url, "reachability", { mode: "drop" }, cert.certPem);
    await expect(send("GET", "/items/1")).rejects.toThrow();
    await sendControl(fake.url, "reachability", { mode: "up" }, cert.certPem);
    expect((await send("GET", "/items/1")).status).toBe(200);

    await expect(
      sendControl(fake.url, "reachability", { mode: "sideways" }, cert.certPem),
    ).rejects.toThrow(/400/);
    await expect(
      sendControl(fake.url, "nope", {}, cert.certPem),
    ).rejects.toThrow(/404/);
    const { entries } = (await sendControl(
      fake.url,
      "log",
      {},
      cert.certPem,
    )) as {
      entries: Array<{ path: string }>;
    };
    expect(entries.some((entry) => entry.path.startsWith("/__control"))).toBe(
      false,
    );
  });

  it("holds requests while hanging and cuts them when it comes back", async () => {
    fake.setReachability("hang");
    const pending = send("GET", "/items/1");
    await new Promise((resolve) => setTimeout(resolve, 100));
    fake.setReachability("up");
    await expect(pending).rejects.toThrow();
  });
});

describe("user tokens", () => {
  const token = signToken({ sub: "user-1", email: "a@b.c" });

  it("round-trips claims and adds iat and exp", () => {
    const claims = verifyToken(token);
    expect(claims).toMatchObject({ sub: "user-1", email: "a@b.c" });
    expect(claims.exp! - claims.iat!).toBe(3600);
  });

  it.each([
    ["expired", signToken({ sub: "u" }, -1), "expired"],
    [
      "payload changed",
      token.replace(
        /\.[^.]+\./,
        `.${Buffer.from('{"sub":"admin","exp":9999999999}').toString("base64url")}.`,
      ),
      "signature",
    ],
    [
      "unsigned",
      `${Buffer.from('{"alg":"none"}').toString("base64url")}.${token.split(".")[1]}.`,
      "malformed",
    ],
    [
      "alg none with a signature",
      `${Buffer.from('{"alg":"none"}').toString("base64url")}.${token.split(".").slice(1).join(".")}`,
      "signature",
    ],
    ["two parts", "a.b", "malformed"],
  ])("refuses a token that is %s", (_, bad, reason) => {
    expect(() => verifyToken(bad)).toThrow(expect.objectContaining({ reason }));
  });

  it.each([
    [`type=user_token;token=${token}`, token],
    [`Bearer ${token}`, null],
    [`type=user_token; token=${token}`, null],
    [`Bearer type=user_token;token=${token}`, null],
    [`type=user_token;token=${token} `, null],
    ["type=user_token;token=", null],
  ])("parses the Authorization value %#", (value, expected) => {
    expect(parseUserTokenHeader(value)).toBe(expected);
  });

  it("checks a request's headers", () => {
    expect(checkUserToken({})).toEqual({ ok: false, reason: "missing" });
    expect(checkUserToken({ authorization: token })).toEqual({
      ok: false,
      reason: "format",
    });
    expect(
      checkUserToken({
        authorization: `type=user_token;token=${signToken({}, -5)}`,
      }),
    ).toEqual({ ok: false, reason: "expired" });
    expect(
      checkUserToken({ authorization: `type=user_token;token=${token}` }),
    ).toMatchObject({
      ok: true,
      claims: { sub: "user-1" },
    });
  });
});
