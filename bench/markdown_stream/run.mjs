#!/usr/bin/env node
// Main-thread time to draw a streamed markdown answer, piece by piece, in Chromium:
// a 5 KB and a 20 KB answer arriving in 100-byte pieces, drawn by the page's answer
// bubble (finished blocks kept) and, for comparison, by parsing the whole text again for
// every piece. When the cost per answer grows with the square of its length, the 20 KB
// answer costs about 16 times the 5 KB one; when it grows linearly, about 4 times.
//
//   node bench/markdown_stream/run.mjs [--runs N] [--piece BYTES]
//
// Then hostile answers, streamed once each: deep list and quote nesting, deep HTML
// nesting and a 5 MB answer. Each must leave the page responsive: the figures show the
// worst single piece, and whether the page survived or fell to the error screen.
//
// A benchmark, not a test: it prints figures and asserts nothing.

import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const uiRoot = fileURLToPath(new URL("../../ui/", import.meta.url));
const require = createRequire(`${uiRoot}package.json`);
const { build } = await import(require.resolve("vite"));
const { chromium } = require("playwright-core");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const RUNS = option("--runs", 5);
const PIECE = option("--piece", 100);
const SIZES = [5 * 1024, 20 * 1024];

/** A markdown answer of about `bytes` bytes, shaped like the AI service's answers. */
function answerOf(bytes) {
  const sections = [];
  for (let n = 1, length = 0; length < bytes; n++) {
    const section = [
      `## Step ${n}: reverse the list in place`,
      "",
      `We walk **two indices** towards each other and swap, so the extra memory is \`O(1)\` and the time is \`O(n)\`. See [the notes](https://example.test/notes#${n}) for step ${n}.`,
      "",
      "- keep a `left` and a `right` index",
      "- swap while `left < right`",
      "- stop when they meet",
      "",
      "```javascript",
      `function reverse${n}(list) {`,
      "  let left = 0;",
      "  let right = list.length - 1;",
      "  while (left < right) {",
      "    [list[left], list[right]] = [list[right], list[left]];",
      "    left++;",
      "    right--;",
      "  }",
      "  return list;",
      "}",
      "```",
      "",
      `> Edge case ${n}: an empty list stays empty; one element is already reversed.`,
      "",
      "",
    ].join("\n");
    sections.push(section);
    length += section.length;
  }
  return sections.join("").slice(0, bytes);
}

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
};

function serve(root) {
  const server = createServer(async (request, response) => {
    const path = normalize(
      decodeURIComponent(new URL(request.url, "http://x").pathname),
    );
    const file = join(root, path === "/" ? "index.html" : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }),
    ),
  );
}

/** A list whose every item is nested one deeper than the one before. */
function nestedByIndentation(bytes) {
  let text = "";
  for (let depth = 0; text.length < bytes; depth++)
    text += `${" ".repeat(2 * depth)}- item\n`;
  return text;
}

/** Hostile answers: name, text and the size of the pieces it arrives in. */
const HOSTILE = [
  ["'- ' x 3,000 then 'list'", `${"- ".repeat(3000)}list`, PIECE],
  ["'> ' x 5,000", "> ".repeat(5000), PIECE],
  ["'<div>' x 20,000", "<div>".repeat(20000), 1000],
  ["5 MB answer", answerOf(5 * 1024 * 1024), 64 * 1024],
  ["list nested by indentation", nestedByIndentation(30 * 1024), PIECE],
  ["'a  \\n' x 7,000 (line breaks)", "a  \n".repeat(7000), PIECE],
];

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const outDir = await mkdtemp(join(tmpdir(), "tavik-bench-markdown-"));
let browser;
let server;
try {
  await build({ configFile: join(here, "vite.config.mjs"), build: { outDir } });
  const served = await serve(outDir);
  server = served.server;
  browser = await chromium.launch({
    executablePath: process.env.TAVIK_CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu"],
  });
  const page = await browser.newPage();
  await page.goto(served.url);
  await page.waitForFunction(() => "bench" in window);

  const results = {};
  for (const mode of ["kept", "whole"]) {
    for (const size of SIZES) {
      const answer = answerOf(size);
      // One warm-up run: the first parse pays for compiling the parser's code.
      await page.evaluate(
        ([m, a, p]) => window.bench.stream(m, a, p),
        [mode, answer, PIECE],
      );
      const runs = [];
      for (let run = 0; run < RUNS; run++)
        runs.push(
          await page.evaluate(
            ([m, a, p]) => window.bench.stream(m, a, p),
            [mode, answer, PIECE],
          ),
        );
      results[`${mode}/${size}`] = {
        total: median(runs.map((r) => r.total)),
        worst: median(runs.map((r) => r.worst)),
        pieces: Math.ceil(answer.length / PIECE),
      };
    }
  }

  const ms = (value) => `${value.toFixed(1)} ms`.padStart(10);
  const [small, large] = SIZES;
  console.log(
    `markdown_stream: main-thread time to draw a streamed answer (${PIECE}-byte pieces, median of ${RUNS} runs)`,
  );
  console.log(
    `${"".padEnd(42)}${"5 KB".padStart(10)}${"20 KB".padStart(10)}  20 KB / 5 KB`,
  );
  for (const [mode, label] of [
    ["kept", "answer bubble (blocks kept)"],
    ["whole", "whole text parsed per piece"],
  ]) {
    const a = results[`${mode}/${small}`];
    const b = results[`${mode}/${large}`];
    console.log(
      `${`${label}, total`.padEnd(42)}${ms(a.total)}${ms(b.total)}  ${(b.total / a.total).toFixed(1)}x`,
    );
    console.log(
      `${`${label}, worst piece`.padEnd(42)}${ms(a.worst)}${ms(b.worst)}`,
    );
  }
  console.log(
    `pieces: ${results[`kept/${small}`].pieces} and ${results[`kept/${large}`].pieces}; linear growth gives 4x, quadratic 16x`,
  );

  console.log("");
  console.log(
    "hostile answers, streamed once through the answer bubble (blocks kept)",
  );
  console.log(
    `${"".padEnd(28)}${"pieces".padStart(8)}${"total".padStart(12)}${"worst piece".padStart(12)}  outcome`,
  );
  for (const [name, answer, piece] of HOSTILE) {
    const result = await page.evaluate(
      ([a, p]) => window.bench.stream("kept", a, p),
      [answer, piece],
    );
    console.log(
      `${name.padEnd(28)}${String(Math.ceil(answer.length / piece)).padStart(8)}${ms(result.total).padStart(12)}${ms(result.worst).padStart(12)}  ${result.failure ? `error screen (${result.failure.slice(0, 60)})` : "drawn"}`,
    );
  }
} finally {
  await browser?.close();
  server?.close();
  await rm(outDir, { recursive: true, force: true });
}
