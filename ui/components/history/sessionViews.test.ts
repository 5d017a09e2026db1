import { describe, expect, it } from "vitest";
import { messageView } from "@/components/history/messageView";
import { pageCount } from "@/components/history/paging";

describe("pages from the total", () => {
  it.each([
    [undefined, 1],
    [0, 1],
    [1, 1],
    [10, 1],
    [11, 2],
    [95, 10],
    [100, 10],
    [101, 11],
  ])("%s sessions make %i page(s)", (total, pages) => {
    expect(pageCount(total)).toBe(pages);
  });
});

describe("how each stored message is drawn", () => {
  const meta = { job_title: "Dev", filename: "cv.pdf" };
  it.each([
    ["file", meta, "hidden"],
    ["file", undefined, "ai"],
    ["Interviewer", undefined, "bubble"],
    ["Others", undefined, "bubble"],
    ["Vision-Image-Analysis", undefined, "bubble"],
    ["usecase", undefined, "useCase"],
    ["interview-ai", undefined, "ai"],
    ["interviewer", undefined, "ai"],
    ["", undefined, "ai"],
  ])("sender %j (metadata: %o) is %s", (sender, metadata, view) => {
    expect(messageView({ sender, content: "x", timestamp: "", metadata })).toBe(
      view,
    );
  });
});
