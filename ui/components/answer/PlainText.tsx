import { memo, useEffect, useState } from "react";

// Text is drawn in parts of about this many characters, each its own element: a part
// that did not change is neither compared nor laid out again when the text grows.
const PART_LENGTH = 16 * 1024;

/**
 * Where the parts of `text` end: at the first line break after PART_LENGTH characters,
 * or after twice that without one. A part's end depends only on the text up to it, so
 * the finished parts of a growing text stay the same.
 */
export function plainTextParts(text: string): string[] {
  const parts: string[] = [];
  let start = 0;
  while (text.length - start > 2 * PART_LENGTH) {
    const lineEnd = text.indexOf("\n", start + PART_LENGTH);
    const end =
      lineEnd >= 0 && lineEnd < start + 2 * PART_LENGTH
        ? lineEnd + 1
        : start + 2 * PART_LENGTH;
    parts.push(text.slice(start, end));
    start = end;
  }
  parts.push(text.slice(start));
  return parts;
}

const Part = memo(function Part({ text }: { text: string }) {
  return <div>{text}</div>;
});

// Parts drawn at once; the rest are added one per frame, so that laying out a huge text
// never holds the page for long (a frame lays out what changed since the last one).
const FIRST_PARTS = 1;

/** A text shown as it is, line breaks kept: an answer too large or too deep to format. */
export function PlainText({ text }: { text: string }) {
  const parts = plainTextParts(text);
  const [drawn, setDrawn] = useState(FIRST_PARTS);
  const more = drawn < parts.length;
  useEffect(() => {
    if (!more) return;
    const frame = requestAnimationFrame(() => setDrawn((count) => count + 1));
    return () => cancelAnimationFrame(frame);
  }, [more, drawn]);
  return (
    <div data-testid="plain-answer" className="whitespace-pre-wrap">
      {parts.slice(0, drawn).map((part, index) => (
        <Part key={index} text={part} />
      ))}
    </div>
  );
}
