import { describe, expect, it } from "vitest";
import {
  getOptionalPageSetting,
  getPageSetting,
  PageSettingError,
} from "@/config/pageSettings";
import { fakeShell } from "@/tests/support/fakeShell";

describe("getPageSetting", () => {
  it("answers valid values", () => {
    fakeShell.settings = {
      USER_POOL_ID: "eu-west-1_AbC123",
      ACCOUNT_API_URL: "https://account.example.com",
      INTERVIEW_SERVICE_URL: "https://127.0.0.1:8123",
      SUPPORT_EMAIL: "help@example.com",
      CODE_EXECUTION_KEY: "k3y",
    };
    expect(getPageSetting("USER_POOL_ID")).toBe("eu-west-1_AbC123");
    expect(getPageSetting("ACCOUNT_API_URL")).toBe(
      "https://account.example.com",
    );
    expect(getPageSetting("INTERVIEW_SERVICE_URL")).toBe(
      "https://127.0.0.1:8123",
    );
    expect(getPageSetting("SUPPORT_EMAIL")).toBe("help@example.com");
  });

  it.each([
    ["MAIN_API_URL", undefined, "The setting MAIN_API_URL is not set"],
    ["MAIN_API_URL", "", "The setting MAIN_API_URL is not set"],
    [
      "MAIN_API_URL",
      "ftp://files.example.com",
      "The setting MAIN_API_URL must be an http(s) address",
    ],
    // The AI services get the id token in their socket address: never over plain ws.
    [
      "INTERVIEW_SERVICE_URL",
      "http://127.0.0.1:8123",
      "The setting INTERVIEW_SERVICE_URL must be an https address",
    ],
    [
      "HELP_SERVICE_URL",
      "http://help.example.com",
      "The setting HELP_SERVICE_URL must be an https address",
    ],
    [
      "USER_POOL_ID",
      "nopool",
      "The setting USER_POOL_ID must read region_poolname",
    ],
    [
      "SUPPORT_EMAIL",
      "not-an-address",
      "The setting SUPPORT_EMAIL must be an e-mail address",
    ],
    [
      "CODE_EXECUTION_KEY",
      "   ",
      "The setting CODE_EXECUTION_KEY must not be empty",
    ],
  ] as const)("%s = %j is refused", (name, value, message) => {
    fakeShell.settings = value === undefined ? {} : { [name]: value };
    let thrown: unknown;
    try {
      getPageSetting(name);
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(PageSettingError);
    expect((thrown as Error).message).toContain(message);
    if (value)
      expect((thrown as Error).message).not.toContain(value.trim() || "@@");
  });
});

describe("getOptionalPageSetting", () => {
  it.each([
    [undefined, undefined],
    ["", undefined],
    ["https://127.0.0.1:8443/", "https://127.0.0.1:8443/"],
  ])("USER_POOL_ENDPOINT = %j answers %j", (value, expected) => {
    fakeShell.settings =
      value === undefined ? {} : { USER_POOL_ENDPOINT: value };
    expect(getOptionalPageSetting("USER_POOL_ENDPOINT")).toBe(expected);
  });

  it("still refuses a malformed value", () => {
    fakeShell.settings = { USER_POOL_ENDPOINT: "cognito.local" };
    expect(() => getOptionalPageSetting("USER_POOL_ENDPOINT")).toThrow(
      "The setting USER_POOL_ENDPOINT must be an http(s) address",
    );
  });
});
