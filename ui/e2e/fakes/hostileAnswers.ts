// Answers that cost the page's markdown parser far more than their length: each once
// held the page's thread for seconds, replaced the page with the error screen, or got no
// answer from its script for a minute. The AI-service fake streams them in browser
// tests, and bench/markdown_stream times them.

export interface HostileAnswer {
  name: string;
  text: string;
  /** Size of the streamed pieces it arrives in. */
  piece: number;
}

/** A list whose every item is nested one deeper than the one before. */
function nestedByIndentation(bytes: number): string {
  let text = "";
  for (let depth = 0; text.length < bytes; depth++)
    text += `${" ".repeat(2 * depth)}- item\n`;
  return text;
}

/**
 * Unclosed HTML-like openers, each answer under 32 KB and within every count the parse
 * checks: the parser's time grows with the square of their number.
 */
export const UNCLOSED_OPENERS: HostileAnswer[] = [
  { name: "'<? ' x 10,600", text: `x ${"<? ".repeat(10_600)}`, piece: 100 },
  { name: "'<!X ' x 8,000", text: `x ${"<!X ".repeat(8000)}`, piece: 100 },
  { name: "'<!-- ' x 6,400", text: `x ${"<!-- ".repeat(6400)}`, piece: 100 },
  { name: "'<a ' x 10,000", text: `x ${"<a ".repeat(10_000)}`, piece: 100 },
  {
    name: "'<![CDATA[ ' x 3,000",
    text: `x ${"<![CDATA[ ".repeat(3000)}`,
    piece: 100,
  },
];

/** Deep nesting, a huge answer, and answers that make tens of thousands of elements. */
export const DEEP_OR_HUGE: HostileAnswer[] = [
  {
    name: "'- ' x 3,000 then 'list'",
    text: `${"- ".repeat(3000)}list`,
    piece: 100,
  },
  { name: "'> ' x 5,000", text: `${"> ".repeat(5000)}quote`, piece: 100 },
  {
    name: "'<div>' x 20,000",
    text: `${"<div>".repeat(20_000)}html`,
    piece: 1000,
  },
  {
    name: "5 MB answer",
    text: `# Huge\n\n${"All work and no play. ".repeat(240_000)}`,
    piece: 64 * 1024,
  },
  {
    name: "list nested by indentation",
    text: nestedByIndentation(30 * 1024),
    piece: 100,
  },
  {
    name: "'a  \\n' x 7,000 (line breaks)",
    text: "a  \n".repeat(7000),
    piece: 100,
  },
  {
    name: "'`a`\\n\\n' x 6,000 (elements)",
    text: "`a`\n\n".repeat(6000),
    piece: 100,
  },
  {
    name: "30 KB of numbers in code",
    text: `\`\`\`js\n${"1, 2, 3, 4,\n".repeat(2700)}\`\`\``,
    piece: 100,
  },
];

export const HOSTILE_ANSWERS = [...UNCLOSED_OPENERS, ...DEEP_OR_HUGE];
