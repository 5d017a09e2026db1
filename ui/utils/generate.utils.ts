/** A percentage (0 to 100) as a two-digit upper-case hex alpha, e.g. 50 -> "80". */
export function opacityToHex(percent: number): string {
  const scaled = Math.round((percent * 255) / 100);
  const clamped = Math.min(255, Math.max(0, scaled));
  return clamped.toString(16).toUpperCase().padStart(2, "0");
}

const SUFFIXES = ["", "K", "M", "B", "T"] as const;
const LAST_GROUP = SUFFIXES.length - 1;

function scaledText(n: number, group: number): string {
  return (n / 1000 ** group).toFixed(2).replace(/0+$/, "").replace(/\.$/, "");
}

/**
 * A short text for counts: 1500 -> "1.5K". The group is chosen again when rounding
 * reaches 1000 of it, so 999,999 reads "1M" and not "1000K". Counts beyond the
 * trillions stay in "T" (e.g. "1500T").
 */
export function formatCompactNumber(n: number): string {
  if (n < 1000) return String(n);
  let group = 0;
  while (group < LAST_GROUP && n >= 1000 ** (group + 1)) group++;
  let text = scaledText(n, group);
  if (group < LAST_GROUP && Number(text) >= 1000) {
    group++;
    text = scaledText(n, group);
  }
  return text + SUFFIXES[group];
}
