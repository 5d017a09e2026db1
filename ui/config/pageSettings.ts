import { z } from "zod";
import { pageSettings } from "@/shell";

// The service addresses and identifiers are handed to the page by the core at
// document start; none is built into the bundle. They are checked where they are used,
// so the window layouts keep working when a setting is missing.

const serviceUrl = z.url({
  protocol: /^https?$/,
  error: "must be an http(s) address",
});
// The AI services also receive the id token in their WebSocket address, which must
// never travel unencrypted: only https (and so wss) is taken.
const secureServiceUrl = z.url({
  protocol: /^https$/,
  error: "must be an https address",
});
const nonEmpty = z.string().trim().min(1, "must not be empty");

const schemas = {
  USER_POOL_ID: z
    .string()
    .regex(
      /^[\w-]+_[0-9a-zA-Z]+$/,
      "must read region_poolname (e.g. eu-west-1_AbC123)",
    ),
  USER_POOL_CLIENT_ID: nonEmpty,
  ACCOUNT_API_URL: serviceUrl,
  MAIN_API_URL: serviceUrl,
  INTERVIEW_SERVICE_URL: secureServiceUrl,
  HELP_SERVICE_URL: secureServiceUrl,
  CODE_EXECUTION_URL: serviceUrl,
  CODE_EXECUTION_KEY: nonEmpty,
  SUPPORT_EMAIL: z.email("must be an e-mail address"),
  // Where the identity provider is reached instead of the address the pool id implies.
  USER_POOL_ENDPOINT: serviceUrl,
} as const;

/** Settings that may be left out; `getOptionalPageSetting` answers undefined for them. */
export type OptionalPageSettingName = "USER_POOL_ENDPOINT";

export type PageSettingName = keyof typeof schemas;

export const PAGE_SETTING_NAMES = Object.keys(schemas) as PageSettingName[];

export class PageSettingError extends Error {
  readonly setting: PageSettingName;
  constructor(setting: PageSettingName, problem: string) {
    super(`The setting ${setting} ${problem}`);
    this.name = "PageSettingError";
    this.setting = setting;
  }
}

function rawSetting(name: PageSettingName): unknown {
  return (pageSettings() as Record<string, unknown> | undefined)?.[name];
}

function isUnset(raw: unknown): boolean {
  return raw === undefined || raw === null || raw === "";
}

/**
 * The value of an optional page setting, validated, or undefined when it is not set.
 * A malformed value still throws, so a typo is not silently ignored.
 */
export function getOptionalPageSetting(
  name: OptionalPageSettingName,
): string | undefined {
  return isUnset(rawSetting(name)) ? undefined : getPageSetting(name);
}

/**
 * The value of one page setting, validated. Throws a PageSettingError naming the
 * setting (never its value, which may be a key) when it is missing or malformed.
 */
export function getPageSetting(name: PageSettingName): string {
  const raw = rawSetting(name);
  if (isUnset(raw)) {
    throw new PageSettingError(name, "is not set");
  }
  const parsed = schemas[name].safeParse(raw);
  if (!parsed.success) {
    throw new PageSettingError(
      name,
      parsed.error.issues[0]?.message ?? "is invalid",
    );
  }
  return parsed.data;
}
