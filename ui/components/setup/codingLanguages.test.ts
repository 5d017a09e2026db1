import { expect, it } from "vitest";
import { codingLanguageOptions } from "@/components/setup/codingLanguages";

it("offers the 192 languages of highlight.js 11.11.1 in its registration order", () => {
  const names = codingLanguageOptions().map((option) => option.value);
  expect(names).toHaveLength(192);
  expect(names.slice(0, 3)).toEqual(["1c", "abnf", "accesslog"]);
  expect(names.slice(-2)).toEqual(["xquery", "zephir"]);
});
