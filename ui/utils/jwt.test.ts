import { afterEach, describe, expect, it, vi } from "vitest";
import { isJwtExpired } from "@/utils/jwt";
import { makeJwt } from "@/tests/support/jwtFixtures";

const EXP = 1_900_000_000;

afterEach(() => vi.useRealTimers());

describe("isJwtExpired", () => {
  it.each([
    ["one second before exp", EXP * 1000 - 1000, false],
    ["at the start of the second named by exp", EXP * 1000, false],
    ["at the end of that second", EXP * 1000 + 999, false],
    ["one second later", EXP * 1000 + 1000, true],
  ])("%s", (_, now, expired) => {
    vi.useFakeTimers({ now });
    expect(isJwtExpired(makeJwt({ exp: EXP }))).toBe(expired);
  });

  it.each([
    ["61 s before exp", EXP * 1000 - 61_000, false],
    ["60 s before exp", EXP * 1000 - 60_000, false],
    ["59 s before exp", EXP * 1000 - 59_000, true],
  ])("with a 60 s margin, %s", (_, now, expired) => {
    vi.useFakeTimers({ now });
    expect(isJwtExpired(makeJwt({ exp: EXP }), 60)).toBe(expired);
  });

  it("reads payloads whose base64url text holds '-' and '_'", () => {
    vi.useFakeTimers({ now: EXP * 1000 });
    // "?>" and "~~~" encode to base64 '/' and '+', which base64url writes '_' and '-'.
    const token = makeJwt({ exp: EXP, note: "?>?>~~~" });
    expect(token.split(".")[1]).toMatch(/[-_]/);
    expect(isJwtExpired(token)).toBe(false);
  });

  it.each([
    ["an opaque string", "not-a-token"],
    ["an empty string", ""],
    ["a payload that is not JSON", "e30.bm90IGpzb24.sig"],
    ["a payload that is not base64url", "e30.@@@.sig"],
    [
      "two parts only",
      `e30.${Buffer.from('{"exp":9999999999}').toString("base64url")}`,
    ],
  ])("counts %s as expired", (_, token) => {
    expect(isJwtExpired(token)).toBe(true);
  });
});
