import {
  act,
  findByRole,
  fireEvent,
  queryByRole,
  render,
  waitFor,
} from "@testing-library/react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it, vi } from "vitest";
import { AiMessage } from "@/components/answer/AiMessage";
import { Markdown } from "@/components/answer/Markdown";
import { AnswerDrawing } from "@/components/answer/answerDrawing";
import { AnswerWorkspace } from "@/components/answer/answerJobs";
import { DrawnPiece } from "@/components/answer/DrawnPiece";
import { MarkdownBlockCache } from "@/components/answer/MarkdownBlockCache";
import { MessageBubble } from "@/components/answer/MessageBubble";
import { PlainText, plainTextParts } from "@/components/answer/PlainText";
import { renderMarkdown } from "@/components/answer/renderMarkdown";
import { fakeShellModule } from "@/tests/support/fakeShell";

/** A small seeded generator (mulberry32): the same cases on every run. */
function seededRandom(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Lines of the kinds that decide where an answer may be cut.
const FRAGMENTS = [
  "# Title",
  "## Title",
  "plain *text* with `code`",
  "- item",
  "  - nested item",
  "1. step",
  "   ```js",
  "```python",
  "```",
  "~~~",
  "    indented code",
  "> quote",
  "<details>",
  "</details>",
  "Setext",
  "===",
  "---",
  "[a]: https://x.test",
  "see [a]",
  "<b>bold</b>",
  "",
];

function draw(content: string): HTMLElement {
  return render(<Markdown content={content} />).container;
}

describe("Markdown", () => {
  it("removes scripts, event handlers and script links, and keeps the rest", () => {
    const view = draw(
      [
        "Before <script>window.hacked = 1</script> after",
        "",
        '<img src="x.png" onerror="window.hacked = 2"> <b>bold</b><br>',
        "",
        "[click](javascript:alert(1)) and [site](https://example.test/a)",
        "",
        "<iframe src='https://example.test'></iframe><style>p{}</style>",
      ].join("\n"),
    );
    expect(view.querySelector("script, iframe, style")).toBeNull();
    expect(view.innerHTML).not.toMatch(/onerror|hacked = 2/);
    expect(view.querySelector("img")).toHaveAttribute("src", "x.png");
    expect(view.querySelector("b")).toHaveTextContent("bold");
    expect(view.querySelector("br")).not.toBeNull();
    const links = view.querySelectorAll("a");
    // React leaves an emptied address out altogether.
    expect(links[0].getAttribute("href") ?? "").toBe("");
    expect(links[1]).toHaveAttribute("href", "https://example.test/a");
    expect(view).toHaveTextContent("Before after");
  });

  it("slugs repeated headings and wraps each in a link to itself", () => {
    const view = draw(
      '# Two Sums!\n\ntext\n\n## Two sums\n\n### Two Sums\n\n<h2 id="mine">Own</h2>',
    );
    const headings = [...view.querySelectorAll("h1, h2, h3")];
    expect(headings.map((h) => h.id)).toEqual([
      "two-sums",
      "two-sums-1",
      "two-sums-2",
      "user-content-mine",
    ]);
    for (const heading of headings) {
      expect(heading.firstElementChild?.tagName).toBe("A");
      expect(heading.firstElementChild).toHaveAttribute(
        "href",
        `#${heading.id}`,
      );
    }
  });

  it.each([
    ["a known language", "```js\nconst a = 1;\n```", "hljs", true],
    ["a language outside the set", "```brainfudge\n+++\n```", "hljs", false],
    ["no language", "```\nconst a = 1;\n```", null, false],
    [
      "a no-highlight mark",
      '<pre><code class="nohighlight">const a = 1;</code></pre>',
      null,
      false,
    ],
  ])("fenced code with %s", (_, content, blockClass, tokens) => {
    const code = draw(content).querySelector("pre > code");
    expect(code).not.toBeNull();
    if (blockClass) expect(code).toHaveClass(blockClass);
    else expect(code).not.toHaveClass("hljs");
    expect(code!.querySelector("[class^='hljs-']") !== null).toBe(tokens);
  });

  it("parses plain CommonMark: pipe tables and strike-through stay text", () => {
    const view = draw("| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ www.x.test");
    expect(view.querySelector("table, del")).toBeNull();
    expect(view.querySelector("a")).toBeNull();
    expect(view).toHaveTextContent("| a | b |");
  });

  it("draws an HTML table the schema allows", () => {
    const view = draw("<table><tr><td>cell</td></tr></table>");
    expect(view.querySelector("td")).toHaveTextContent("cell");
  });
});

// A long answer is parsed piece by piece; it must draw exactly as one parse would.
const DOCUMENTS: Record<string, string> = {
  "loose list": "1. one\n\n2. two\n\n- a\n\n  still a\n\n- b\n\nafter",
  "fence with blank lines":
    "intro\n\n```python\ndef f():\n\n    return 1\n\n# not a heading\n```\n\ntail",
  "tilde fence and unclosed fence":
    "~~~\na\n\n~~~~\nx\n\n```js\nopen\n\nstill open",
  "headings across pieces":
    "# Step\n\nx\n\n## Step\n\ny\n\n# Step\n\n## Step 2\n\n# Step-1",
  "html across blank lines":
    "para\n\n<details>\n\n**inside**\n\n</details>\n\nend",
  "inline code holding a tag": "use `<div>` here\n\n# After\n\ntext",
  "link definition later": "[x][ref]\n\ntext\n\n[ref]: https://example.test",
  "indented code": "text\n\n    code\n\n    more code\n\nafter",
  "blockquote and setext": "> quote\n\nnext\n===\n\n---\n\nz",
  "link definition inside a quote": "see [a]\n\n> [a]: https://x.test",
  "link definition deep in a list item":
    "see [b]\n\ntext\n\n- x\n\n    [b]: https://x.test",
  "fence inside a list item, ended with the item":
    "- x\n  ```\n  a\n\nb\n  ```\n\nc",
  "numbered steps with code":
    "1. Step\n   ```js\n   let a = <T>1;\n\n   ```\n\n2. Next\n\n   ```\n   b\n   ```\n\nDone\n\n   ```\n\nx\n   ```\n\ny",
};

/** Streams `content` through the worker's state and back into elements, as the page does. */
function streamer() {
  const workspace = new AnswerWorkspace();
  const drawing = new AnswerDrawing();
  let job = 0;
  return (content: string, whole = false) => {
    const request = { job: ++job, stream: 1, content, whole };
    const drawn = drawing.apply(workspace.handle(request)!, request);
    if (drawn.kind !== "drawn") throw new Error(`drawn as ${drawn.kind}`);
    return drawn;
  };
}

describe("MarkdownBlockCache", () => {
  const whole = (content: string) =>
    renderToStaticMarkup(renderMarkdown(content));
  const pieced = (stream: ReturnType<typeof streamer>, content: string) =>
    renderToStaticMarkup(
      stream(content).pieces.map((piece, index) => (
        <DrawnPiece key={index} {...piece} />
      )),
    );
  // Pieces drop the line feeds that one parse puts between and after top-level elements.
  const normal = (html: string) =>
    html.replace(/>\n+</g, "><").replace(/>\n+$/, ">");

  it.each(Object.entries(DOCUMENTS))(
    "%s draws as one parse, at every length while it streams",
    (_, content) => {
      const stream = streamer();
      for (let end = 1; end <= content.length; end += 3) {
        const prefix = content.slice(0, end);
        expect(normal(pieced(stream, prefix))).toBe(normal(whole(prefix)));
      }
      expect(normal(pieced(stream, content))).toBe(normal(whole(content)));
    },
  );

  it("draws random answers as one parse, streamed in random pieces", () => {
    const next = seededRandom(2207);
    const pick = <T,>(items: readonly T[]) =>
      items[Math.floor(next() * items.length)];
    for (let round = 0; round < 40; round++) {
      const parts = Array.from({ length: 6 + Math.floor(next() * 10) }, () =>
        pick(FRAGMENTS),
      );
      const content = parts.join(pick(["\n", "\n\n", "\n\n\n"]));
      const stream = streamer();
      for (let end = 0; end < content.length;) {
        end += 1 + Math.floor(next() * 24);
        const prefix = content.slice(0, end);
        expect(normal(pieced(stream, prefix)), prefix).toBe(
          normal(whole(prefix)),
        );
      }
    }
  });

  it("parses a long piece that cannot be cut again only as it grows by a quarter", async () => {
    vi.useFakeTimers();
    // One paragraph of hard line breaks: nowhere to cut.
    const text = "a line  \n".repeat(1000);
    const stream = streamer();
    const [first] = stream(text).pieces;
    const grown = stream(`${text}c d`);
    expect(grown.behind).toBe(true);
    expect(grown.pieces[0].block).toBe(first.block);
    expect(renderToStaticMarkup(<DrawnPiece {...grown.pieces[0]} />)).toBe(
      `${renderToStaticMarkup(<DrawnPiece {...first} />)}${renderToStaticMarkup(<PlainText text="c d" />)}`,
    );
    expect(stream(`${text}${"x".repeat(text.length / 4)}`).behind).toBe(false);

    // A text that stops growing is drawn in full soon after.
    const { container, rerender } = render(<Markdown content={text} />);
    rerender(<Markdown content={`${text}c d`} />);
    expect(
      container.querySelector("[data-testid=plain-answer]"),
    ).toHaveTextContent("c d");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(container.querySelector("[data-testid=plain-answer]")).toBeNull();
    const expected = render(renderMarkdown(`${text}c d`)).container;
    expect(container.querySelector(".tavik-markdown")!.innerHTML).toBe(
      expected.innerHTML,
    );
  });

  it("keeps finished pieces and sends only the changed tail", () => {
    const workspace = new AnswerWorkspace();
    const ask = (job: number, content: string) =>
      workspace.handle({ job, stream: 7, content, whole: false });
    const first = ask(1, "# A\n\npara one\n\npara tw");
    const second = ask(2, "# A\n\npara one\n\npara two");
    if (!first || !("pieces" in first) || !second || !("pieces" in second))
      throw new Error("no pieces");
    expect(first.pieces.every((piece) => piece.block)).toBe(true);
    expect(second.pieces.map((piece) => piece.block !== undefined)).toEqual([
      false,
      false,
      true,
    ]);
    expect(second.pieces[1].key).toBe(first.pieces[1].key);
    // A stream that was dropped starts afresh.
    workspace.handle({ drop: 7 });
    const again = ask(3, "# A\n\npara one\n\npara two");
    expect(
      again && "pieces" in again && again.pieces.every((p) => p.block),
    ).toBe(true);
  });
});

describe("bubbles", () => {
  it("MessageBubble shows the caption box above the text, and the local time", () => {
    const at = new Date(2026, 0, 2, 3, 4).getTime();
    const { container, getByTestId, rerender } = render(
      <MessageBubble text="the *text*" caption="screen shot" timestamp={at} />,
    );
    const caption = getByTestId("bubble-caption");
    expect(caption).toHaveTextContent("screen shot");
    expect(
      caption.compareDocumentPosition(container.querySelector("em")!) &
        Node.DOCUMENT_POSITION_FOLLOWING,
    ).toBeTruthy();
    expect(container.querySelector(".chat-footer")).toHaveTextContent(
      "2026-01-02 03:04",
    );
    rerender(<MessageBubble text="plain" />);
    expect(container.querySelector("[data-testid=bubble-caption]")).toBeNull();
    expect(container.querySelector(".chat-footer")?.textContent).toMatch(
      /^\d{4}-\d\d-\d\d \d\d:\d\d$/,
    );
    rerender(<MessageBubble text="stored" timestamp={null} />);
    expect(container.querySelector(".chat-footer")).toBeNull();
  });

  it("AiMessage has a footer only with a date, and stands at the end when asked", () => {
    const { container, rerender } = render(<AiMessage text="**hi**" />);
    expect(container.querySelector(".chat")).toHaveClass("chat-start");
    expect(container.querySelector(".chat-footer")).toBeNull();
    expect(container.querySelector("strong")).toHaveTextContent("hi");
    rerender(
      <AiMessage text="hi" date={new Date(2026, 4, 6, 7, 8)} direction="end" />,
    );
    expect(container.querySelector(".chat")).toHaveClass("chat-end");
    expect(container.querySelector(".chat-footer")).toHaveTextContent(
      "2026-05-06 07:08",
    );
  });
});

describe("a hostile or huge answer", () => {
  const plain = (view: HTMLElement) =>
    view.querySelector("[data-testid=plain-answer]");

  it.each([
    ["'- ' 3,000 times then a word", `${"- ".repeat(3000)}list`],
    ["'> ' 5,000 times", `${"> ".repeat(5000)}deep`],
    ["'<div>' 20,000 times", `${"<div>".repeat(20000)}deep`],
    [
      "a list nested 40 deep by indentation",
      Array.from({ length: 40 }, (_, i) => `${" ".repeat(2 * i)}- x`).join(
        "\n",
      ),
    ],
    ["'*_' 5,000 times", "*_".repeat(5000)],
    [
      "marks after a fence line with a backtick",
      `\`\`\`a\`\n${"*_".repeat(600)}`,
    ],
    [
      "marks after an HTML block holding a fence",
      `<div>\n\`\`\`\n\n${"*_".repeat(600)}`,
    ],
    ["200 underlined headings and more", "a\n=\n".repeat(201)],
    ["a text beyond the size limit", `# Big\n\n${"word ".repeat(15000)}`],
    [
      "highlighted code beyond the element limit",
      `\`\`\`js\n${"1, ".repeat(5000)}\n\`\`\``,
    ],
  ])("%s is shown as plain text, all of it", async (_, content) => {
    const view = draw(content);
    // A long text is laid out a part per task.
    await waitFor(() => expect(plain(view)?.textContent).toBe(content));
    expect(view.querySelector("ul, blockquote, h1")).toBe(null);
    expect(plain(view)!.querySelectorAll("*").length).toBeLessThan(5);
  });

  it("formats code full of marks inside a fence", () => {
    const view = draw(`\`\`\`py\n${"a_b = c_d * e_f[0]\n".repeat(300)}\`\`\``);
    expect(plain(view)).toBeNull();
    expect(view.querySelector("pre code.language-py")).not.toBeNull();
  });

  it("formats nesting that answers use, and the pieces around a deep one", () => {
    const view = draw(
      `> > > quoted\n\n- a\n  - b\n    - c\n\n${"> ".repeat(100)}deep\n\n# After`,
    );
    expect(view.querySelectorAll("blockquote")).toHaveLength(3);
    expect(view.querySelectorAll("ul")).toHaveLength(3);
    expect(plain(view)).toHaveTextContent(/^(> )+deep$/);
    expect(view.querySelector("h1")).toHaveTextContent("After");
  });

  it("keeps a failure to draw inside its bubble, which shows the raw text", () => {
    const original = MarkdownBlockCache.prototype.render;
    vi.spyOn(MarkdownBlockCache.prototype, "render").mockImplementation(
      function (this: MarkdownBlockCache, content: string) {
        if (content.includes("boom")) throw new RangeError("too deep");
        return original.call(this, content);
      },
    );
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { container, rerender } = render(
      <>
        <AiMessage text="**first** answer" />
        <AiMessage text="a *boom* answer" />
      </>,
    );
    const bubbles = container.querySelectorAll(".chat-bubble");
    expect(bubbles).toHaveLength(2);
    expect(bubbles[0].querySelector("strong")).toHaveTextContent("first");
    expect(plain(bubbles[1] as HTMLElement)).toHaveTextContent(
      "a *boom* answer",
    );
    // The answer goes on streaming: its bubble shows the text as it grows.
    rerender(
      <>
        <AiMessage text="**first** answer" />
        <AiMessage text="a *boom* answer, longer" />
      </>,
    );
    expect(plain(bubbles[1] as HTMLElement)).toHaveTextContent(
      "a *boom* answer, longer",
    );
  });

  it("cuts plain text into parts that stay the same as the text grows", () => {
    const text = Array.from({ length: 4000 }, (_, i) => `line ${i}`).join("\n");
    const parts = plainTextParts(text);
    expect(parts.join("")).toBe(text);
    expect(parts.length).toBeGreaterThan(1);
    const grown = plainTextParts(`${text}\nmore`);
    expect(grown.slice(0, parts.length - 1)).toEqual(parts.slice(0, -1));
    // A text without line breaks is cut too.
    expect(plainTextParts("x".repeat(100000)).join("")).toHaveLength(100000);
  });
});

describe("links in an answer", () => {
  it.each([
    ["a path of the app", "/profile", null],
    ["a relative path", "settings", null],
    ["a heading of the answer", "#two-sums", null],
    ["an address without a scheme", "//x.test/a", null],
    [
      "a web address",
      "https://example.test/a?b=1",
      "https://example.test/a?b=1",
    ],
    ["a mail address", "mailto:me@example.test", "mailto:me@example.test"],
  ])("%s never navigates the window", async (_, href, opened) => {
    fakeShellModule.openUrl.mockClear();
    const view = draw(`see [the link](${href}) and <a href="${href}">raw</a>`);
    for (const link of view.querySelectorAll("a")) {
      expect(link).toHaveAttribute("href", href);
      // fireEvent answers false when the default action, following it, was prevented.
      expect(fireEvent.click(link)).toBe(false);
    }
    expect(fakeShellModule.openUrl.mock.calls).toEqual(
      opened ? [[opened], [opened]] : [],
    );
  });

  it("shows why an outside address could not be opened, until the next click", async () => {
    fakeShellModule.openUrl.mockClear();
    fakeShellModule.openUrl.mockRejectedValueOnce("No browser is set up");
    const view = draw("see [the notes](https://example.test/n)");
    const link = view.querySelector("a")!;
    fireEvent.click(link);
    expect(await findByRole(view, "alert")).toHaveTextContent(
      "No browser is set up",
    );
    fireEvent.click(link);
    await waitFor(() => expect(queryByRole(view, "alert")).toBeNull());
    expect(fakeShellModule.openUrl).toHaveBeenCalledTimes(2);
  });
});
