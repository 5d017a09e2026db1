import { describe, expect, it, vi } from "vitest";
import { z } from "zod";

import {
  AnswerShapeError,
  checkedAnswer,
  checkedRows,
  skippedRowsText,
} from "./checkedAnswer";

const Session = z.object({ id: z.string(), count: z.number() });

describe("checkedAnswer", () => {
  it("hands back the page's own type; extra fields pass", () => {
    expect(
      checkedAnswer(Session, { id: "a", count: 1, more: true }, "The service"),
    ).toEqual({ id: "a", count: 1 });
  });

  it.each([
    ["an HTML page", "<html><body>Sign in to the network</body></html>"],
    ["null", null],
    ["a missing field", { id: "a" }],
    ["a wrong type", { id: "a", count: "1" }],
  ])("refuses %s with one sentence naming the peer", (_name, value) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => checkedAnswer(Session, value, "The history service")).toThrow(
      new AnswerShapeError("The history service", "").message,
    );
  });

  it("never puts a value into what it logs", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() =>
      checkedAnswer(Session, { id: "secret-token", count: "x" }, "S"),
    ).toThrow(AnswerShapeError);
    expect(log.mock.calls.flat().join(" ")).not.toContain("secret-token");
  });
});

describe("checkedRows", () => {
  it("leaves out the bad rows alone and counts them", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { rows, skipped } = checkedRows(
      Session,
      [{ id: "a", count: 1 }, null, { id: "b" }, { id: "c", count: 2 }],
      "S",
    );
    expect(rows.map((row) => row.id)).toEqual(["a", "c"]);
    expect(skipped).toBe(2);
  });

  it.each([
    [0, undefined],
    [1, "1 session could not be read and is not shown."],
    [3, "3 sessions could not be read and are not shown."],
  ])("says %i rows were left out", (count, text) => {
    expect(skippedRowsText(count, "session")).toBe(text);
  });
});
