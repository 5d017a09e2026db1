import { existsSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  PAGE_SETTING_NAMES,
  getPageSetting,
  type PageSettingName,
} from "@/config/pageSettings";
import { fetchTrusting } from "@/e2e/fakes/http";
import { startAllFakes, type RunningFakes } from "@/e2e/fakes/start";
import { fakeShell } from "@/tests/support/fakeShell";

let fakes: RunningFakes;

beforeAll(async () => {
  fakes = await startAllFakes();
});

afterAll(async () => {
  await fakes.close();
});

describe("all fakes together", () => {
  it("hands the page settings it accepts, each service on its own loopback port", () => {
    fakeShell.settings = fakes.info.env;
    const given = PAGE_SETTING_NAMES.filter((name) => name in fakes.info.env);
    for (const name of given)
      expect(getPageSetting(name as PageSettingName)).toBe(
        fakes.info.env[name],
      );
    // Every setting the page knows, the optional endpoint included.
    expect(given).toEqual(PAGE_SETTING_NAMES);
    const urls = [
      fakes.info.identity,
      fakes.info.accountApi,
      fakes.info.mainApi,
      fakes.info.interviewService,
      fakes.info.helpService,
      fakes.info.codeExecution,
    ];
    expect(new Set(urls).size).toBe(urls.length);
    for (const url of urls) expect(url).toMatch(/^https:\/\/127\.0\.0\.1:\d+$/);
  });

  it("lets the identity provider's tokens through the backend", async () => {
    const request = fetchTrusting(fakes.certificate.certPem);
    const { idToken } = fakes.identity.issueTokens(fakes.info.users[0].email);
    const response = await request(
      `${fakes.info.accountApi}/api/v1/user-account/settings`,
      {
        headers: { Authorization: `type=user_token;token=${idToken}` },
      },
    );
    expect(await response.json()).toMatchObject({
      result: { user_id: fakes.info.users[0].userId },
    });
  });

  it("removes its certificate when closed", async () => {
    const other = await startAllFakes();
    expect(existsSync(other.info.certFile)).toBe(true);
    await other.close();
    expect(existsSync(other.info.certFile)).toBe(false);
  });
});
