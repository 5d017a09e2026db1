import { describe, expect, it } from "vitest";
import {
  INITIAL_NAVIGATION,
  canGoNext,
  canGoPrevious,
  goNext,
  goPrevious,
  shownIndex,
  toggleNewest,
  type NavigationState,
} from "@/components/code/navigation";

type Step = ["arrive", number] | ["previous"] | ["next"] | ["newest"];

function run(steps: Step[]) {
  let state: NavigationState = INITIAL_NAVIGATION;
  let length = 0;
  const seen: Array<[number, boolean, boolean, boolean]> = [];
  for (const step of steps) {
    if (step[0] === "arrive") length += step[1];
    if (step[0] === "previous") state = goPrevious(state, length);
    if (step[0] === "next") state = goNext(state, length);
    if (step[0] === "newest") state = toggleNewest(state, length);
    seen.push([
      shownIndex(state, length),
      state.followNewest,
      canGoPrevious(state, length),
      canGoNext(state, length),
    ]);
  }
  return seen;
}

describe("code navigation", () => {
  it("follows the newest entry, and stays put once stepped away", () => {
    expect(
      run([
        ["arrive", 3],
        ["previous"],
        ["arrive", 1],
        ["newest"],
        ["arrive", 1],
      ]),
    ).toEqual([
      [2, true, true, false],
      [1, false, true, true],
      [1, false, true, true],
      [3, true, true, false],
      [4, true, true, false],
    ]);
  });

  it("stops at both ends", () => {
    expect(
      run([["arrive", 2], ["previous"], ["previous"], ["next"], ["next"]]),
    ).toEqual([
      [1, true, true, false],
      [0, false, false, true],
      [0, false, false, true],
      [1, false, true, false],
      [1, false, true, false],
    ]);
  });

  it("keeps the shown entry when following is switched off", () => {
    expect(run([["arrive", 4], ["newest"], ["arrive", 2]])).toEqual([
      [3, true, true, false],
      [3, false, true, false],
      [3, false, true, true],
    ]);
  });

  it("changes nothing without entries", () => {
    expect(run([["previous"], ["next"]])).toEqual([
      [0, true, false, false],
      [0, true, false, false],
    ]);
  });
});
