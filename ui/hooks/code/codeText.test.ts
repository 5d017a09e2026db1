import { describe, expect, it, vi } from "vitest";
import { decodeSubmission } from "@/hooks/code/judge0Client";
import { decodeBase64, encodeBase64 } from "@/utils/base64";
import { AnswerShapeError } from "@/utils/checkedAnswer";
import { extractCode, pickInitialLanguage } from "@/hooks/code/codeText";

describe("extractCode", () => {
  it.each([
    [
      "the first fenced block, trimmed",
      "Here it is:\n```python\n\n  print(1)\n\n```\nDone. ```js\nlater\n```",
      "print(1)",
    ],
    ["a block without info word", "```\nx = 1\n```", "x = 1"],
    ["an info word with + and -", "```c++-17\nint a;\n```", "int a;"],
    ["no fence: the whole text", "  just code();  \n", "just code();"],
    ["an info word with a dot", "```node.js\na\n```", "```node.js\na\n```"],
    ["a fence ended by CR LF", "```js\r\na\r\n```", "```js\r\na\r\n```"],
    ["an unclosed fence", "```js\nopen", "```js\nopen"],
  ])("%s", (_, text, code) => {
    expect(extractCode(text)).toBe(code);
  });
});

describe("pickInitialLanguage", () => {
  const languages = [
    { id: 63, name: "JavaScript (Node.js 12.14.0)" },
    { id: 93, name: "JavaScript (Node.js 18.15.0)" },
    { id: 62, name: "Java (OpenJDK 13.0.1)" },
    { id: 91, name: "Java (JDK 17.0.6)" },
    { id: 74, name: "TypeScript (3.7.4)" },
    { id: 71, name: "Python (3.8.1)" },
  ];
  it.each([
    ["javascript", 93],
    ["JavaScript", 93],
    ["java", 91],
    ["script", 93],
    ["python", 71],
    ["py", 71],
    ["js", 93],
    ["golang", null],
    ["c#", null],
  ])("%s -> %s", (coding, id) => {
    expect(pickInitialLanguage(languages, coding)?.id ?? null).toBe(id);
  });

  it("picks nothing from an empty list", () => {
    expect(pickInitialLanguage([], "java")).toBeNull();
  });
});

describe("base64", () => {
  it.each([
    ["", ""],
    ["hello", "aGVsbG8="],
    ["héllo ✓ 😀", "aMOpbGxvIOKckyDwn5iA"],
    ["a\nb", "YQpi"],
  ])("%j <-> %s", (text, encoded) => {
    expect(encodeBase64(text)).toBe(encoded);
    expect(decodeBase64(encoded)).toBe(text);
  });

  it("reads base64 wrapped over several lines", () => {
    expect(decodeBase64("aGVs\nbG8=\n")).toBe("hello");
  });

  it("round-trips a large text", () => {
    const text = "x✓".repeat(100_000);
    expect(decodeBase64(encodeBase64(text))).toBe(text);
  });

  it.each(["aGVsbG8", "aGV$bG8=", "a===", "aGVsbG8=aGVs", "A"])(
    "refuses %j",
    (encoded) => {
      expect(() => decodeBase64(encoded)).toThrow(/^Invalid Base64 string: ./);
    },
  );
});

describe("decodeSubmission", () => {
  it("decodes the four fields and keeps the others as received", () => {
    expect(
      decodeSubmission({
        source_code: "cHJpbnQoMSk=",
        stdin: "",
        stdout: "MQo=",
        stderr: null,
        status: { id: 3, description: "Accepted" },
        time: "0.01",
      }),
    ).toEqual({
      source_code: "print(1)",
      stdin: "",
      stdout: "1\n",
      stderr: null,
      status: { id: 3, description: "Accepted" },
      time: "0.01",
    });
  });

  it("decodes the compiler's output and the service's note too", () => {
    const result = decodeSubmission({
      stdout: null,
      compile_output: "ZXJyb3I6IG5vIG1haW4=",
      message: "S2lsbGVk",
      status: { id: 6, description: "Compilation Error" },
    });
    expect(result).toMatchObject({
      compile_output: "error: no main",
      message: "Killed",
      status: { id: 6, description: "Compilation Error" },
    });
  });

  it("counts a missing stdout as empty text and decodes a present stderr", () => {
    const result = decodeSubmission({
      stdout: null,
      stderr: "Ym9vbQ==",
      status: { id: 11, description: "Runtime Error (NZEC)" },
    });
    expect(result.stdout).toBe("");
    expect(result.stderr).toBe("boom");
  });

  it("fails on a field that is not base64, naming the field and not its value", () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() =>
      decodeSubmission({
        stdout: "%%%secret%%%",
        status: { id: 3, description: "Accepted" },
      }),
    ).toThrow(AnswerShapeError);
    expect(log.mock.calls.flat().join(" ")).toContain("stdout: custom");
    expect(log.mock.calls.flat().join(" ")).not.toContain("secret");
  });
});
