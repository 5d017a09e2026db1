#!/usr/bin/env node
// The page's main thread while it draws markdown answers, in Chromium. For each answer:
// the longest main-thread task while it streams in (one piece per task, into the live
// page's list, which follows its end) and all its tasks' time together, when the
// finished answer replaces the streamed one, and when the stored answer is opened
// again; how long until its drawing settled, and whether it ended up formatted or as
// plain text. Answers: ordinary ones of 5, 20 and 32 KB, then the hostile ones of
// ui/e2e/fakes/hostileAnswers.ts.
//
// First, the parse work itself (the answer worker's, timed on the page's thread): a
// 5 KB and a 20 KB answer arriving in 100-byte pieces, with the finished pieces kept
// and, for comparison, with the whole text parsed for every piece. When the cost grows
// with the square of the length, the 20 KB answer costs about 16 times the 5 KB one;
// when it grows linearly, about 4 times.
//
//   node bench/markdown_stream/run.mjs [--runs N] [--piece BYTES]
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
// Only the answers whose name holds this text, and no parse-work table.
const ONLY = args.includes("--only") ? args[args.indexOf("--only") + 1] : null;
// Also names the costliest steps of each longest task.
const WHY = args.includes("--why");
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

/** The costliest steps inside `task`, in ms of thread time. */
function whatTookLong(events, task) {
  const end = task.ts + task.dur;
  return events
    .filter(
      (e) =>
        e.ph === "X" &&
        e !== task &&
        e.tid === task.tid &&
        e.pid === task.pid &&
        e.ts >= task.ts &&
        e.ts + (e.dur ?? 0) <= end,
    )
    .sort((a, b) => (b.tdur ?? 0) - (a.tdur ?? 0))
    .slice(0, 5)
    .map((e) => `${e.name} ${((e.tdur ?? 0) / 1000).toFixed(0)}`)
    .join(", ");
}

/**
 * Runs `step` under Chromium's tracing and finds the longest task of the page's main
 * thread: its thread (CPU) time, which a busy machine does not inflate, and its wall
 * time; and the thread time of all its tasks together. All in ms.
 */
async function longestTask(page, step) {
  await page
    .context()
    .browser()
    .startTracing(page, {
      categories: [
        "disabled-by-default-devtools.timeline",
        "devtools.timeline",
      ],
    });
  const result = await step();
  const trace = JSON.parse(
    (await page.context().browser().stopTracing()).toString(),
  );
  const events = trace.traceEvents ?? trace;
  const main = events.find(
    (e) => e.name === "thread_name" && e.args?.name === "CrRendererMain",
  );
  const longest = { cpu: 0, wall: 0, task: null, busy: 0 };
  for (const e of events) {
    if (e.name !== "RunTask" || e.ph !== "X") continue;
    if (main && (e.pid !== main.pid || e.tid !== main.tid)) continue;
    longest.busy += (e.tdur ?? 0) / 1000;
    if ((e.tdur ?? 0) / 1000 > longest.cpu) longest.task = e;
    longest.cpu = Math.max(longest.cpu, (e.tdur ?? 0) / 1000);
    longest.wall = Math.max(longest.wall, (e.dur ?? 0) / 1000);
  }
  if (WHY && longest.task) longest.why = whatTookLong(events, longest.task);
  return { result, longest };
}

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
  for (const mode of ONLY === null ? ["kept", "whole"] : []) {
    for (const size of SIZES) {
      const answer = answerOf(size);
      const cost = () =>
        page.evaluate(
          ([m, a, p]) => window.bench.parseCost(m, a, p),
          [mode, answer, PIECE],
        );
      await cost(); // warm-up: the first parse pays for compiling the parser's code
      const runs = [];
      for (let run = 0; run < RUNS; run++) runs.push(await cost());
      results[`${mode}/${size}`] = {
        total: median(runs.map((r) => r.total)),
        worst: median(runs.map((r) => r.worst)),
        pieces: Math.ceil(answer.length / PIECE),
      };
    }
  }

  const ms = (value) => `${value.toFixed(1)} ms`.padStart(10);
  const [small, large] = SIZES;
  if (ONLY === null) {
    console.log(
      `markdown_stream: parse work for a streamed answer, as the worker does it (${PIECE}-byte pieces, median of ${RUNS} runs)`,
    );
    console.log(
      `${"".padEnd(42)}${"5 KB".padStart(10)}${"20 KB".padStart(10)}  20 KB / 5 KB`,
    );
    for (const [mode, label] of [
      ["kept", "finished pieces kept"],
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
  }

  const answers = [
    ...[5 * 1024, 20 * 1024, 32 * 1024 - 1].map((size) => ({
      name: `ordinary ${Math.round(size / 1024)} KB answer`,
      text: answerOf(size),
      piece: PIECE,
    })),
    ...(await page.evaluate(() => window.bench.hostile())),
  ];
  console.log("");
  console.log(
    "longest main-thread task per answer, in ms of thread (CPU) time, wall time in brackets:",
  );
  console.log(
    "while it streams in, when the finished answer replaces it, and when it is opened again;",
  );
  console.log(
    "busy: the thread time of all the tasks while it streams in (into the live page's list)",
  );
  console.log(
    `${"".padEnd(32)}${"KB".padStart(5)}${"stream".padStart(13)}${"busy".padStart(8)}${"finish".padStart(13)}${"open".padStart(13)}${"drawn in".padStart(10)}  shown`,
  );
  const worst = { cpu: 0, wall: 0 };
  for (const { name, text, piece } of answers) {
    if (ONLY !== null && !name.includes(ONLY)) continue;
    // Handed over untraced: a long argument costs the page's thread to receive.
    await page.evaluate((a) => window.bench.load(a), text);
    const steps = [
      () => page.evaluate((p) => window.bench.stream(p), piece),
      () => page.evaluate(() => window.bench.finish()),
      () => page.evaluate(() => window.bench.open()),
    ];
    const longest = [];
    let result;
    for (const run of steps) {
      const traced = await longestTask(page, run);
      longest.push(traced.longest);
      result = traced.result;
    }
    if (WHY)
      for (const [index, task] of longest.entries())
        console.log(`  ${["stream", "finish", "open"][index]}: ${task.why}`);
    for (const task of longest) {
      worst.cpu = Math.max(worst.cpu, task.cpu);
      worst.wall = Math.max(worst.wall, task.wall);
    }
    const cell = ({ cpu, wall }) =>
      `${cpu.toFixed(0)} (${wall.toFixed(0)})`.padStart(13);
    const [streamed, ...after] = longest;
    console.log(
      `${name.padEnd(32)}${(text.length / 1024).toFixed(0).padStart(5)}${cell(streamed)}${streamed.busy.toFixed(0).padStart(8)}${after.map(cell).join("")}${`${(result.drawnAfter / 1000).toFixed(2)} s`.padStart(10)}  ${result.failure ? `error screen (${result.failure.slice(0, 60)})` : result.shown}`,
    );
  }
  console.log(
    `longest main-thread task of all: ${worst.cpu.toFixed(0)} ms of thread time (${worst.wall.toFixed(0)} ms wall)`,
  );
} finally {
  await browser?.close();
  server?.close();
  await rm(outDir, { recursive: true, force: true });
}
