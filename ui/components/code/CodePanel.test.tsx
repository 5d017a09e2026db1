import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { CodePanel } from "@/components/code/CodePanel";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import { useCodeWork } from "@/hooks/code/useCodeWork";
import { fetchLanguages, submitCode } from "@/hooks/code/judge0Client";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import { useIntervieweeStore } from "@/stores/interviewee.store";

// Monaco needs a real browser (see the e2e tests); here a text area stands in for it.
vi.mock("@/components/code/CodeEditor", () => ({
  default: (props: { content: string; onChange(value: string): void }) => (
    <textarea
      aria-label="code editor"
      value={props.content}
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

beforeEach(() => {
  useCodePanelTab.setState({ tab: "editor" });
  setCodingLanguage("javascript");
  vi.mocked(fetchLanguages).mockResolvedValue(LANGUAGES);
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
    vi.mocked(submitCode).mockResolvedValueOnce({
      stdout: "out line\n",
      stderr: "warn line\n",
    });
    renderPanel([message(1, "run()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    expect(submitCode).toHaveBeenCalledWith(93, "run()");
    expect(await screen.findByTestId("stdout")).toHaveTextContent("out line");
    expect(screen.getByTestId("stderr")).toHaveTextContent("warn line");
    expect(useCodePanelTab.getState().tab).toBe("execution");
  });

  it("keeps the last result and a usable button when a run fails", async () => {
    const user = userEvent.setup();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    let fail!: (error: Error) => void;
    vi.mocked(submitCode)
      .mockResolvedValueOnce({ stdout: "", stderr: "only red" })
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
    vi.mocked(submitCode).mockResolvedValueOnce({ stdout: "ok", stderr: null });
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
        .mockResolvedValueOnce({ stdout: "earlier output", stderr: null })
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
    let finish!: (result: { stdout: string; stderr: null }) => void;
    vi.mocked(submitCode).mockImplementationOnce(
      () => new Promise((resolve) => (finish = resolve)),
    );
    const { rerender } = renderPanel([message(1, "one()")]);
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(button("Execute"));
    rerender([message(1, "one()"), message(2, "two()")]);
    expect(await editor()).toHaveValue("two()");
    await act(async () => finish({ stdout: "from one", stderr: null }));
    // The newest entry did not run: its Execution view is empty.
    expect(useCodePanelTab.getState().tab).toBe("execution");
    expect(screen.queryByTestId("stdout")).toBeNull();
    await user.click(button("Previous code"));
    expect(await screen.findByTestId("stdout")).toHaveTextContent("from one");
  });

  it("edits and results kept by the page survive the panel going away (another tab)", async () => {
    const user = userEvent.setup();
    vi.mocked(submitCode).mockResolvedValueOnce({
      stdout: "ran",
      stderr: null,
    });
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
    expect(submitCode).toHaveBeenCalledWith(93, "one()\nmine();");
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

  it("a failed language list offers nothing and runs nothing", async () => {
    const user = userEvent.setup();
    vi.mocked(fetchLanguages).mockRejectedValue(new Error("down"));
    renderPanel([message(1, "run()")]);
    await waitFor(() => expect(fetchLanguages).toHaveBeenCalled());
    await user.click(button("Execute"));
    expect(submitCode).not.toHaveBeenCalled();
  });
});
