import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { CodePanel } from "@/components/code/CodePanel";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { useCodeWork } from "@/hooks/code/useCodeWork";
import { fetchLanguages, submitCode } from "@/hooks/code/judge0Client";
import type { SubmissionResult } from "@/hooks/code/judge0.types";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import { useIntervieweeStore } from "@/stores/interviewee.store";

// Monaco needs a real browser (see the e2e tests); here a text area stands in for it.
vi.mock("@/components/code/CodeEditor", () => ({
  default: (props: {
    initialContent: string;
    onChange(value: string): void;
  }) => (
    <textarea
      aria-label="code editor"
      defaultValue={props.initialContent}
      onChange={(event) => props.onChange(event.target.value)}
    />
  ),
}));
vi.mock("@/hooks/code/judge0Client", () => ({
  fetchLanguages: vi.fn(),
  submitCode: vi.fn(),
}));

const LANGUAGES = [
  { id: 63, name: "JavaScript (Node.js 12.14.0)" },
  { id: 93, name: "JavaScript (Node.js 18.15.0)" },
  { id: 71, name: "Python (3.8.1)" },
];

/** A finished run as the client hands it over: a normal end unless `fields` say else. */
const finished = (fields: Partial<SubmissionResult>): SubmissionResult => ({
  stdout: "",
  stderr: null,
  status: { id: 3, description: "Accepted" },
  ...fields,
});

const message = (id: number, code: string): CodeMessage => ({
  id,
  text: `Here:\n\`\`\`js\n${code}\n\`\`\`\nThat is all.`,
  type: "coding_ai_response",
  timestamp: new Date(2026, 0, 1, 10, id),
});

function setCodingLanguage(primaryCodingLang?: string) {
  useIntervieweeStore.setState({
    interviewee: primaryCodingLang
      ? {
          interviewtype: "live",
          jobTitle: "dev",
          resumeFile: [],
          primaryCodingLang,
        }
      : null,
  });
}

function renderPanel(codes: CodeMessage[]) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  const view = render(
    <QueryClientProvider client={client}>
      <CodePanel codes={codes} />
    </QueryClientProvider>,
  );
  const rerender = (next: CodeMessage[]) =>
    view.rerender(
      <QueryClientProvider client={client}>
        <CodePanel codes={next} />
      </QueryClientProvider>,
    );
  return { ...view, rerender };
}

const editor = () =>
  screen.findByRole<HTMLTextAreaElement>("textbox", { name: "code editor" });
const button = (name: string) => screen.getByRole("button", { name });

/** Captures what a click on a download link saves. */
function captureDownloads() {
  const saved: Array<{ name: string; text: Promise<string> }> = [];
  const blobs = new Map<string, Blob>();
  let next = 0;
  URL.createObjectURL = vi.fn((blob: Blob) => {
    const url = `blob:test/${next++}`;
    blobs.set(url, blob);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void blobs.delete(url));
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
    this: HTMLAnchorElement,
  ) {
    saved.push({ name: this.download, text: blobs.get(this.href)!.text() });
  });
  return saved;
}

interface Deferred {
  promise: Promise<SubmissionResult>;
  resolve(result: SubmissionResult): void;
  reject(error: Error): void;
}

/** A run whose answer the test gives when it chooses. */
function deferred(): Deferred {
  let resolve!: Deferred["resolve"];
  let reject!: Deferred["reject"];
  const promise = new Promise<SubmissionResult>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  useCodePanelTab.setState({ tab: "editor" });
  setCodingLanguage("javascript");
  vi.mocked(fetchLanguages).mockResolvedValue({
    languages: LANGUAGES,
    skipped: 0,
  });
  vi.mocked(submitCode).mockReset();
});

describe("CodePanel", () => {
  it("follows new code until stepped away, and again after Newest", async () => {
    const user = userEvent.setup();
    const codes = [
      message(1, "one()"),
      message(2, "two()"),
      message(3, "three()"),
    ];
    const { rerender } = renderPanel([]);
    expect(await editor()).toHaveValue("// No code yet");
    expect(screen.getByText("No code yet")).toBeInTheDocument();
    expect(button("Copy code")).toBeDisabled();
    expect(button("Download")).toBeDisabled();

    for (let n = 1; n <= 3; n++) rerender(codes.slice(0, n));
    expect(await editor()).toHaveValue("three()");
    expect(button("Next code")).toBeDisabled();

    await user.click(button("Previous code"));
    expect(await editor()).toHaveValue("two()");
    expect(button("Newest")).toHaveAttribute("aria-pressed", "false");

    rerender([...codes, message(4, "four()")]);
    expect(await editor()).toHaveValue("two()");

    await user.click(button("Newest"));
    expect(await editor()).toHaveValue("four()");
  });

  it("downloads and copies only the block's code; edits under the entry's own id", async () => {
    const user = userEvent.setup();
    const saved = captureDownloads();
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", {
      value: { writeText },
      configurable: true,
    });
    renderPanel([message(7, "seven()")]);
    await waitFor(async () => expect(await editor()).toHaveValue("seven()"));

    await user.click(button("Copy code"));
    expect(writeText).toHaveBeenCalledWith("seven()");

    await user.click(button("Download"));
    await user.type(await editor(), "\nedited();\n");
    // What was typed stays exactly as typed, trailing line break included.
    expect(await editor()).toHaveValue("seven()\nedited();\n");
    await user.click(button("Download"));

    expect(saved.map((s) => s.name)).toEqual([
      "generated_code_7.txt",
      "generated_code_7.txt",
    ]);
    expect(await saved[0].text).toBe("seven()");
    expect(await saved[1].text).toBe("seven()\nedited();");
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(2);
  });

  it("an entry typed into the empty editor downloads as id 0", async () => {
    const user = userEvent.setup();
    const saved = captureDownloads();
    renderPanel([]);
    const area = await editor();
    await user.clear(area);
    await user.type(area, "mine()");
    await user.click(button("Download"));
    expect(saved.map((s) => s.name)).toEqual(["generated_code_0.txt"]);
    expect(await saved[0].text).toBe("mine()");
  });

  it("runs the code with the picked language and shows stdout and stderr", async () => {
    const user = userEvent.setup();
    vi.mocked(submitCode).mockResolvedValueOnce(
      finished({ stdout: "out line\n", stderr: "warn line\n" }),
    );
    renderPanel([message(1, "run()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    expect(submitCode).toHaveBeenCalledWith(
      93,
      "run()",
      expect.any(AbortSignal),
    );
    expect(await screen.findByTestId("stdout")).toHaveTextContent("out line");
    expect(screen.getByTestId("stderr")).toHaveTextContent("warn line");
    expect(useCodePanelTab.getState().tab).toBe("execution");
  });

  it("keeps the last result and a usable button when a run fails", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    let fail!: (error: Error) => void;
    vi.mocked(submitCode)
      .mockResolvedValueOnce(finished({ stderr: "only red" }))
      .mockImplementationOnce(
        () => new Promise((_, reject) => (fail = reject)),
      );
    renderPanel([message(1, "run()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    expect(await screen.findByTestId("stderr")).toHaveTextContent("only red");
    expect(screen.queryByTestId("stdout")).toBeNull();

    await user.click(button("Execute"));
    expect(button("Execute")).toBeDisabled();
    await act(async () => fail(new Error("Network Error")));
    expect(button("Execute")).toBeEnabled();
    expect(screen.getByTestId("stderr")).toHaveTextContent("only red");
    expect(screen.getByRole("alert")).toHaveTextContent(
      "The code could not be run: Network Error",
    );

    // The next run takes the alert away.
    vi.mocked(submitCode).mockResolvedValueOnce(finished({ stdout: "ok" }));
    await user.click(button("Execute"));
    expect(await screen.findByTestId("stdout")).toHaveTextContent("ok");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  // Each row: the finished submission, then what the Execution view shows by test id.
  it.each([
    {
      name: "a compile error",
      result: {
        stdout: "",
        stderr: null,
        compile_output: "main.c:1: error: expected ';'",
        status: { id: 6, description: "Compilation Error" },
      },
      shows: {
        status: "Compilation Error",
        "compile-output": "expected ';'",
      },
    },
    {
      name: "a runtime error",
      result: {
        stdout: "partial\n",
        stderr: "Traceback: boom",
        status: { id: 11, description: "Runtime Error (NZEC)" },
      },
      shows: {
        status: "Runtime Error (NZEC)",
        stdout: "partial",
        stderr: "Traceback: boom",
      },
    },
    {
      name: "a run stopped by the service",
      result: {
        stdout: "",
        stderr: null,
        message: "Time limit exceeded",
        status: { id: 5, description: "Time Limit Exceeded" },
      },
      shows: {
        status: "Time Limit Exceeded",
        "service-message": "Time limit exceeded",
      },
    },
    {
      name: "a normal run that printed nothing",
      result: {
        stdout: "",
        stderr: null,
        status: { id: 3, description: "Accepted" },
      },
      shows: { status: "Accepted" },
    },
  ])(
    "$name replaces the earlier output with what it says",
    async ({ result, shows }) => {
      const user = userEvent.setup();
      vi.mocked(submitCode)
        .mockResolvedValueOnce(finished({ stdout: "earlier output" }))
        .mockResolvedValueOnce(result);
      renderPanel([message(1, "run()")]);
      await screen.findByText("JavaScript (Node.js 18.15.0)");
      await user.click(button("Execute"));
      expect(await screen.findByTestId("stdout")).toHaveTextContent("earlier");
      await user.click(button("Execute"));
      await waitFor(() => expect(screen.getByTestId("status")).toBeVisible());
      const shown = Object.fromEntries(
        [...screen.getByTestId("execution-result").children].map((child) => [
          child.getAttribute("data-testid"),
          child.textContent,
        ]),
      );
      expect(Object.keys(shown).sort()).toEqual(Object.keys(shows).sort());
      for (const [id, text] of Object.entries(shows))
        expect(shown[id]).toContain(text);
    },
  );

  it("a result belongs to the entry that ran, even when new code arrives meanwhile", async () => {
    const user = userEvent.setup();
    let finish!: (result: SubmissionResult) => void;
    vi.mocked(submitCode).mockImplementationOnce(
      () => new Promise((resolve) => (finish = resolve)),
    );
    const { rerender } = renderPanel([message(1, "one()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    rerender([message(1, "one()"), message(2, "two()")]);
    expect(await editor()).toHaveValue("two()");
    await act(async () => finish(finished({ stdout: "from one" })));
    // The newest entry did not run: its Execution view is empty.
    expect(useCodePanelTab.getState().tab).toBe("execution");
    expect(screen.queryByTestId("stdout")).toBeNull();
    await user.click(button("Previous code"));
    expect(await screen.findByTestId("stdout")).toHaveTextContent("from one");
  });

  it("edits and results kept by the page survive the panel going away (another tab)", async () => {
    const user = userEvent.setup();
    vi.mocked(submitCode).mockResolvedValueOnce(finished({ stdout: "ran" }));
    const codes = [message(1, "one()"), message(2, "two()")];
    function Page({ shown }: { shown: boolean }) {
      const work = useCodeWork();
      return shown ? <CodePanel codes={codes} work={work} /> : null;
    }
    const client = new QueryClient();
    const page = (shown: boolean) => (
      <QueryClientProvider client={client}>
        <Page shown={shown} />
      </QueryClientProvider>
    );
    const view = render(page(true));
    await user.click(button("Previous code"));
    await user.type(await editor(), "\nmine();");
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    expect(submitCode).toHaveBeenCalledWith(
      93,
      "one()\nmine();",
      expect.any(AbortSignal),
    );
    expect(await screen.findByTestId("stdout")).toHaveTextContent("ran");

    view.rerender(page(false));
    view.rerender(page(true));
    // Back on the tab the newest is shown; the worked-on entry keeps its work.
    act(() => useCodePanelTab.setState({ tab: "editor" }));
    expect(await editor()).toHaveValue("two()");
    await user.click(button("Previous code"));
    expect(await editor()).toHaveValue("one()\nmine();");
    act(() => useCodePanelTab.setState({ tab: "execution" }));
    expect(await screen.findByTestId("stdout")).toHaveTextContent("ran");
  });

  it("without a fitting language Execute does nothing", async () => {
    const user = userEvent.setup();
    setCodingLanguage("golang");
    renderPanel([message(1, "run()")]);
    await waitFor(() => expect(fetchLanguages).toHaveBeenCalled());
    await user.click(button("Execute"));
    expect(submitCode).not.toHaveBeenCalled();
  });

  it("a failed language list is an alert, and Execute is disabled with it as the reason", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.mocked(fetchLanguages).mockRejectedValue(new Error("down"));
    renderPanel([message(1, "run()")]);
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("The languages could not be loaded: down");
    expect(button("Execute")).toBeDisabled();
    expect(button("Execute")).toHaveAccessibleDescription(alert.textContent!);
    expect(submitCode).not.toHaveBeenCalled();
  });
});

/** A live page whose Code tab can be left and shown again; it holds the work. */
function renderPage(initial: CodeMessage[]) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  function Page({ codes, shown }: { codes: CodeMessage[]; shown: boolean }) {
    const work = useCodeWork();
    return shown ? <CodePanel codes={codes} work={work} /> : <p>AI tab</p>;
  }
  let codes = initial;
  let shown = true;
  const page = () => (
    <QueryClientProvider client={client}>
      <Page codes={codes} shown={shown} />
    </QueryClientProvider>
  );
  const view = render(page());
  return {
    arrive(code: CodeMessage) {
      codes = [...codes, code];
      view.rerender(page());
    },
    leaveTab() {
      shown = false;
      view.rerender(page());
    },
    showTab() {
      shown = true;
      view.rerender(page());
    },
  };
}

/** Runs the one entry with an answer that waits for the test, then leaves the tab. */
async function runThenLeave() {
  const run = deferred();
  vi.mocked(submitCode).mockImplementationOnce(() => run.promise);
  const page = renderPage([message(1, "one()")]);
  await screen.findByText("JavaScript (Node.js 18.15.0)");
  await userEvent.setup().click(button("Execute"));
  page.leaveTab();
  return { page, run };
}

async function chooseLanguage(name: string) {
  const user = userEvent.setup();
  await user.click(screen.getByRole("combobox", { name: "Language" }));
  await user.click(await screen.findByRole("option", { name }));
}

describe("CodePanel on a live page: the user's work outlives the Code tab", () => {
  it("keeps the chosen language per entry; other entries keep the interview's", async () => {
    const user = userEvent.setup();
    vi.mocked(submitCode).mockResolvedValue(finished({ stdout: "ran" }));
    const page = renderPage([message(1, "one()"), message(2, "two()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Previous code"));
    await chooseLanguage("Python (3.8.1)");
    expect(screen.getByText("Python (3.8.1)")).toBeInTheDocument();

    page.leaveTab();
    page.showTab();
    // Back on the tab the newest is shown, with the interview's language.
    expect(
      await screen.findByText("JavaScript (Node.js 18.15.0)"),
    ).toBeVisible();
    await user.click(button("Execute"));
    await user.click(button("Previous code"));
    expect(screen.getByText("Python (3.8.1)")).toBeInTheDocument();
    await user.click(button("Execute"));
    await waitFor(() => expect(submitCode).toHaveBeenCalledTimes(2));
    expect(vi.mocked(submitCode).mock.calls.map((call) => call[1])).toEqual([
      "two()",
      "one()",
    ]);
    expect(vi.mocked(submitCode).mock.calls.map((call) => call[0])).toEqual([
      93, 71,
    ]);
  });

  // Each row: how the run that was left behind ends, and what is shown on return.
  it.each([
    {
      end: "succeeds",
      settle: (run: Deferred) => run.resolve(finished({ stdout: "late" })),
      shows: async () =>
        expect(await screen.findByTestId("stdout")).toHaveTextContent("late"),
    },
    {
      end: "fails",
      settle: (run: Deferred) => run.reject(new Error("Network Error")),
      shows: async () =>
        expect(await screen.findByRole("alert")).toHaveTextContent(
          "The code could not be run: Network Error",
        ),
    },
  ])(
    "a run that $end after the tab was left lands on its entry",
    async ({ settle, shows }) => {
      const user = userEvent.setup();
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      const { page, run } = await runThenLeave();
      page.arrive(message(2, "two()"));
      await act(async () => settle(run));

      page.showTab();
      // The newest entry did not run: nothing of the run shows on it.
      expect(screen.queryByRole("alert")).toBeNull();
      expect(screen.queryByTestId("stdout")).toBeNull();
      await user.click(button("Previous code"));
      await shows();
      expect(button("Execute")).toBeEnabled();
    },
  );

  it("a run still waiting on return keeps its entry's Execute disabled", async () => {
    const { page, run } = await runThenLeave();
    page.showTab();
    expect(button("Execute")).toBeDisabled();
    await act(async () => run.resolve(finished({ stdout: "done" })));
    expect(button("Execute")).toBeEnabled();
    expect(await screen.findByTestId("stdout")).toHaveTextContent("done");
  });

  it("code typed before any was generated stays reachable as its own entry", async () => {
    const user = userEvent.setup();
    const saved = captureDownloads();
    const page = renderPage([]);
    const area = await editor();
    await user.clear(area);
    await user.type(area, "mine()");
    expect(button("Previous code")).toBeDisabled();

    page.arrive(message(1, "one()"));
    expect(await editor()).toHaveValue("one()");
    await user.click(button("Previous code"));
    expect(await editor()).toHaveValue("mine()");
    await user.click(button("Download"));
    expect(saved.map((s) => s.name)).toEqual(["generated_code_0.txt"]);

    page.leaveTab();
    page.showTab();
    await user.click(button("Previous code"));
    expect(await editor()).toHaveValue("mine()");
  });
});
