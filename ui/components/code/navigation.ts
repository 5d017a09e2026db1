// Which generated piece of code the panel shows. While "follow newest" is on, the
// newest entry is shown whatever the stored index; stepping turns following off.

export interface NavigationState {
  index: number;
  followNewest: boolean;
}

export const INITIAL_NAVIGATION: NavigationState = {
  index: 0,
  followNewest: true,
};

/** The index of the entry shown for `length` entries. */
export function shownIndex(state: NavigationState, length: number): number {
  if (state.followNewest && length > 0) return length - 1;
  return Math.min(state.index, Math.max(0, length - 1));
}

export function canGoPrevious(state: NavigationState, length: number) {
  return length > 0 && shownIndex(state, length) > 0;
}

export function canGoNext(state: NavigationState, length: number) {
  return length > 0 && shownIndex(state, length) < length - 1;
}

export function goPrevious(
  state: NavigationState,
  length: number,
): NavigationState {
  if (length === 0) return state;
  return {
    followNewest: false,
    index: Math.max(0, shownIndex(state, length) - 1),
  };
}

export function goNext(
  state: NavigationState,
  length: number,
): NavigationState {
  if (length === 0) return state;
  return {
    followNewest: false,
    index: Math.min(length - 1, shownIndex(state, length) + 1),
  };
}

/** Switching following off keeps the entry that is shown in view. */
export function toggleNewest(
  state: NavigationState,
  length: number,
): NavigationState {
  return {
    followNewest: !state.followNewest,
    index: shownIndex(state, length),
  };
}
