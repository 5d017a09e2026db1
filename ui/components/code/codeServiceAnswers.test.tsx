import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import axios, { AxiosError, type AxiosAdapter } from "axios";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CodePanel } from "@/components/code/CodePanel";
import { useCodePanelTab } from "@/hooks/code/useCodePanelTab";
import type { CodeMessage } from "@/hooks/live/aiSocket.types";
import { useIntervieweeStore } from "@/stores/interviewee.store";
import { fakeShell } from "@/tests/support/fakeShell";

// The code panel over the real code-execution client, whose answers come as raw bodies
// from a stand-in transport: whatever the service sends, a shape the page cannot use
// is an alert in the panel, never an empty result or a crash.

vi.mock("@/components/code/CodeEditor", () => ({
  default: () => <textarea aria-label="code editor" readOnly />,
}));

interface Answer {
  status: number;
  body: string;
}

const answers: Record<string, Answer> = {};
let originalAdapter: typeof axios.defaults.adapter;

/** Answers by path with a raw body, which axios reads as it would from the wire. */
const rawAnswers: AxiosAdapter = async (config) => {
  const answer = answers[config.url ?? ""];
  if (!answer) throw new Error(`unexpected request ${config.url}`);
  const response = {
    status: answer.status,
    statusText: "",
    data: answer.body,
    headers: { "content-type": "application/json" },
    config,
  };
  if (answer.status >= 400)
    throw new AxiosError(
      `Request failed with status code ${answer.status}`,
      AxiosError.ERR_BAD_RESPONSE,
      config,
      null,
      response,
    );
  return response;
};

const ok = (body: unknown): Answer => ({
  status: 200,
  body: typeof body === "string" ? body : JSON.stringify(body),
});
const b64 = (text: string) => btoa(text);

const LANGUAGES = [
  { id: 71, name: "Python (3.8.1)" },
  { id: 93, name: "JavaScript (Node.js 18.15.0)" },
];
const HTML = "<!doctype html><html><body>Sign in to the Wi-Fi</body></html>";
const CANNOT_READ =
  "The code-execution service sent an answer the app cannot read.";

const code: CodeMessage = {
  id: 1,
  text: "```js\nrun()\n```",
  type: "coding_ai_response",
  timestamp: new Date(2026, 0, 1),
};

function renderPanel() {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  render(
    <QueryClientProvider client={client}>
      <CodePanel codes={[code]} />
    </QueryClientProvider>,
  );
}

const execute = () => screen.getByRole("button", { name: "Execute" });

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  fakeShell.settings = {
    CODE_EXECUTION_URL: "https://judge.example.test",
    CODE_EXECUTION_KEY: "test-key",
  };
  useCodePanelTab.setState({ tab: "editor" });
  useIntervieweeStore.setState({
    interviewee: {
      interviewtype: "live",
      jobTitle: "dev",
      resumeFile: [],
      primaryCodingLang: "javascript",
    },
  });
  originalAdapter = axios.defaults.adapter;
  axios.defaults.adapter = rawAnswers;
  for (const path of Object.keys(answers)) delete answers[path];
});

afterEach(() => {
  axios.defaults.adapter = originalAdapter;
});

describe("the language list", () => {
  // Each row: the service's answer, then the alert beside the disabled Execute button.
  it.each([
    ["an HTML page with 200", ok(HTML), CANNOT_READ],
    ["null", ok("null"), CANNOT_READ],
    ["an object, not a list", ok({ languages: LANGUAGES }), CANNOT_READ],
    [
      "a failure with the service's words",
      { status: 500, body: JSON.stringify({ error: "Something went wrong" }) },
      "Something went wrong",
    ],
    [
      "an HTML failure page",
      { status: 502, body: HTML },
      "Request failed with status code 502",
    ],
  ])("%s: an alert, and Execute disabled with it", async (_, answer, why) => {
    answers["/languages"] = answer;
    renderPanel();
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(
      `The languages could not be loaded: ${why}`,
    );
    expect(execute()).toBeDisabled();
    expect(execute()).toHaveAccessibleDescription(alert.textContent!);
  });

  it("an empty body: no language to choose, which the panel says", async () => {
    answers["/languages"] = ok("");
    renderPanel();
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "The code-execution service offers no languages.",
    );
    expect(execute()).toBeDisabled();
  });

  it("leaves out rows without a name or with a wrong type, says so, and picks from the rest", async () => {
    answers["/languages"] = ok([
      { id: 94 },
      { id: "95", name: "JavaScript (Node.js 20)" },
      ...LANGUAGES,
      { id: 96, name: null },
    ]);
    renderPanel();
    expect(await screen.findByRole("status")).toHaveTextContent(
      "3 languages could not be read and are not shown.",
    );
    expect(
      await screen.findByText("JavaScript (Node.js 18.15.0)"),
    ).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(execute()).toBeEnabled();
  });
});

describe("a submission", () => {
  const accepted = { id: 3, description: "Accepted" };
  // Each row: the service's answer to a run, then what its alert says.
  it.each([
    ["an HTML page with 200", ok(HTML), CANNOT_READ],
    ["null", ok("null"), CANNOT_READ],
    ["a list", ok([]), CANNOT_READ],
    [
      "a queued submission (only its token)",
      ok({ token: "d85cd024" }),
      CANNOT_READ,
    ],
    [
      "a status without its id",
      ok({ stdout: b64("1\n"), status: { description: "Accepted" } }),
      CANNOT_READ,
    ],
    [
      "stdout of the wrong type",
      ok({ stdout: 42, status: accepted }),
      CANNOT_READ,
    ],
    [
      "stdout that is not base64",
      ok({ stdout: "not %% base64", status: accepted }),
      CANNOT_READ,
    ],
    [
      "a failure with the service's words",
      { status: 500, body: JSON.stringify({ error: "Something went wrong" }) },
      "Something went wrong",
    ],
  ])("%s: the run's alert, no result", async (_, answer, why) => {
    const user = userEvent.setup();
    answers["/languages"] = ok(LANGUAGES);
    answers["/submissions"] = answer;
    renderPanel();
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(execute());
    expect(await screen.findByRole("alert")).toHaveTextContent(
      `The code could not be run: ${why}`,
    );
    expect(execute()).toBeEnabled();
    expect(useCodePanelTab.getState().tab).toBe("editor");
  });

  it("a finished run shows its decoded output; extra fields do no harm", async () => {
    const user = userEvent.setup();
    answers["/languages"] = ok(LANGUAGES);
    answers["/submissions"] = ok({
      stdout: b64("ran\n"),
      stderr: null,
      status: accepted,
      time: "0.01",
      memory: 3072,
      token: "d85cd024",
    });
    renderPanel();
    await screen.findByText("JavaScript (Node.js 18.15.0)");
    await user.click(execute());
    expect(await screen.findByTestId("stdout")).toHaveTextContent("ran");
    expect(screen.getByTestId("status")).toHaveTextContent("Accepted");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
