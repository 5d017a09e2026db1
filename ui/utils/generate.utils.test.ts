import { describe, expect, it } from "vitest";
import { formatCompactNumber, opacityToHex } from "@/utils/generate.utils";
import { mergeClasses } from "@/utils/mergeClasses";

describe("opacityToHex", () => {
  it.each([
    [100, "FF"],
    [50, "80"],
    [10, "1A"],
    [0, "00"],
    [1, "03"],
    [57, "91"],
  ])("%d%% -> %s", (percent, hex) => {
    expect(opacityToHex(percent)).toBe(hex);
  });
});

describe("formatCompactNumber", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1K"],
    [1500, "1.5K"],
    [1_234_567, "1.23M"],
    [999_999, "1M"],
    [999_994, "999.99K"],
    [999_999_999, "1B"],
    [2_500_000_000, "2.5B"],
    [3_000_000_000_000, "3T"],
    [1.5e15, "1500T"],
  ])("%d -> %s", (n, text) => {
    expect(formatCompactNumber(n)).toBe(text);
  });
});

describe("mergeClasses", () => {
  it.each([
    [["bg-white/10", "bg-slate-600/20"], "bg-slate-600/20"],
    [["p-4", "px-2"], "p-4 px-2"],
    [
      ["hover:bg-white/10", "bg-red-500", "hover:bg-purple-500/20"],
      "bg-red-500 hover:bg-purple-500/20",
    ],
    [["rounded-lg", "", undefined, false, "rounded-full"], "rounded-full"],
  ])("%j -> %s", (classes, merged) => {
    expect(mergeClasses(...classes)).toBe(merged);
  });
});
