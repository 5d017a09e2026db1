// What the X server shows of the program's windows, for end-to-end tests (needs xdotool,
// xwininfo and xprop, and DISPLAY pointing at the test display).
//
//   x11Windows(title)   -> [{ id, mapped, width, height, depth, title, decorated }]
//                          every X window whose name is exactly `title`
//                          (`decorated` is false when Motif hints turn decorations off)

import { execFileSync } from "node:child_process";

function run(command, args) {
  try {
    return execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch (error) {
    if (command === "xdotool" && error.status === 1) return ""; // nothing found
    throw error;
  }
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

export function x11Windows(title) {
  const ids = run("xdotool", ["search", "--name", `^${escapeRegExp(title)}$`])
    .trim()
    .split("\n")
    .filter(Boolean);
  return ids.map((id) => {
    const info = run("xwininfo", ["-id", id]);
    const props = run("xprop", ["-id", id, "_MOTIF_WM_HINTS", "WM_NAME"]);
    const number = (name) => Number(new RegExp(`${name}:\\s+(\\d+)`).exec(info)?.[1]);
    const hints = /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (.*)/
      .exec(props)?.[1]
      .split(",")
      .map((v) => Number(v.trim()));
    return {
      id,
      mapped: /Map State:\s+IsViewable/.test(info),
      width: number("Width"),
      height: number("Height"),
      depth: number("Depth"),
      title: /WM_NAME\(\w+\) = "(.*)"/.exec(props)?.[1],
      // Motif hints: flags bit 2 says the decorations field counts; 0 means none.
      decorated: !(hints && (hints[0] & 2) !== 0 && hints[2] === 0),
    };
  });
}
