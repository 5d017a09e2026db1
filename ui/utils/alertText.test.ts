import { describe, expect, it } from "vitest";

import { alertText } from "./alertText";

describe("alertText", () => {
  it.each([
    [
      "a plain sentence",
      "Incorrect username or password.",
      "Incorrect username or password.",
    ],
    ["an Error", new Error("Network Error"), "Network Error"],
    [
      "the service's message over the client's",
      {
        message: "Request failed with status code 500",
        response: { data: { message: "Failed to fetch user information" } },
      },
      "Failed to fetch user information",
    ],
    [
      "the service's error field",
      { message: "x", response: { data: { error: "Quota exceeded" } } },
      "Quota exceeded",
    ],
    [
      "an HTML error page falls back to the message",
      {
        message: "Request failed with status code 502",
        response: { data: "<html>bad</html>" },
      },
      "Request failed with status code 502",
    ],
    ["nothing usable", {}, "Something went wrong. Please try again."],
    ["null", null, "Something went wrong. Please try again."],
    ["whitespace folded", "  two\n lines ", "two lines"],
  ])("%s", (_name, error, expected) => {
    expect(alertText(error)).toBe(expected);
  });

  it("uses the caller's fallback and caps a long text", () => {
    expect(alertText(undefined, "Failed to load sessions.")).toBe(
      "Failed to load sessions.",
    );
    const text = alertText("x".repeat(1000));
    expect(text.length).toBe(200);
    expect(text.endsWith("…")).toBe(true);
  });
});
