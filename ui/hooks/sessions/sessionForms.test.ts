import { describe, expect, it } from "vitest";
import { fileExtension } from "@/hooks/setup/fileExtension";
import {
  acceptedHelpSessionId,
  acceptedIntervieweeSessionId,
} from "@/hooks/sessions/sessionForms";
import { initSessionAnswerSchema } from "@/hooks/sessions/sessionTypes";

describe("file type of a chosen file", () => {
  it.each([
    ["cv.final.PDF", "PDF"],
    ["resume", "resume"],
    ["notes.final.md", "md"],
    ["photo.png", "png"],
    ["archive.tar.gz", "gz"],
    [".env", "env"],
    ["trailing.", ""],
  ])("%s gives %j", (name, type) => {
    expect(fileExtension(name)).toBe(type);
  });
});

describe("which create answers start a session", () => {
  it.each<[string, unknown, string | undefined, string | undefined]>([
    ["an id", { session_id: "s-1" }, "s-1", "s-1"],
    ["an id with extra keys", { session_id: "s-1", note: 1 }, "s-1", "s-1"],
    ["an id and an error", { session_id: "s-1", error: "x" }, undefined, "s-1"],
    [
      "an id and a null error",
      { session_id: "s-1", error: null },
      undefined,
      "s-1",
    ],
    [
      "an id and a false error",
      { session_id: "s-1", error: false },
      undefined,
      "s-1",
    ],
    ["an error alone", { error: "x" }, undefined, undefined],
    ["an empty id", { session_id: "" }, undefined, undefined],
    ["a numeric id", { session_id: 42 }, "42", "42"],
    ["a null id", { session_id: null }, undefined, undefined],
  ])("%s: interview %j, help %j", (_case, answer, interview, help) => {
    const body = initSessionAnswerSchema.parse(answer);
    expect(acceptedIntervieweeSessionId(body)).toBe(interview);
    expect(acceptedHelpSessionId(body)).toBe(help);
  });
});
