import type { ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { LiveHelpSession } from "@/components/live/LiveHelpSession";
import type { TranscriptionEvent } from "@/hooks/live/transcription.types";
import { useSessionStore } from "@/stores/session.store";
import { FakeSocket } from "@/tests/support/fakeSocket";
import { fakeShell } from "@/tests/support/fakeShell";
import { makeJwt, nowSeconds } from "@/tests/support/jwtFixtures";

// The live help page over the fake shell (the core's answers and
// the transcription's channel) and a fake WebSocket (the AI service's events).

function openPage() {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  const wrap = (children: ReactNode) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return render(wrap(<LiveHelpSession sessionId="ch-1" />));
}

const button = (name: string) => screen.queryByRole("button", { name });
const socket = () => FakeSocket.made.at(-1)!;

/** Pushes `message` through the channel of the last transcription start. */
function push(message: TranscriptionEvent | Record<string, unknown>) {
  const start = fakeShell.commands("start_audio_transcription").at(-1);
  const channel = (start?.args as { onEvent: { onmessage(m: unknown): void } })
    .onEvent;
  act(() => channel.onmessage(message));
}

async function clickStart() {
  await act(async () => {
    fireEvent.click(button("Start")!);
  });
}

/** Started, with the socket open. */
async function running() {
  openPage();
  await clickStart();
  act(() => socket().open());
  expect(button("Stop")).toBeInTheDocument();
}

const signIn = () =>
  useSessionStore.setState({
    session: { idToken: makeJwt({ exp: nowSeconds() + 3600 }) },
  });

beforeEach(() => {
  vi.stubGlobal("WebSocket", FakeSocket);
  FakeSocket.made = [];
  for (const level of ["log", "error"] as const)
    vi.spyOn(console, level).mockImplementation(() => undefined);
  Element.prototype.scrollIntoView = vi.fn();
  fakeShell.settings = { HELP_SERVICE_URL: "https://help.example.test" };
  fakeShell.answer("list_audios", ["Speakers"]);
  fakeShell.answer("default_audio", "Speakers");
  fakeShell.answer("start_audio_transcription", null);
  fakeShell.answer("stop_transcription", null);
  fakeShell.answer("screenshot_all", { data: "PNG", timestamp: 1 });
  signIn();
});

describe("live page: a failure ends the session and shows why", () => {
  // Each row: what goes wrong after Start, then the alert's sentence. Every time the
  // control reads "Start" again, the capture is stopped and the socket let go.
  it.each([
    {
      name: "the core refuses to start the transcription",
      before: () =>
        fakeShell.fail("start_audio_transcription", "No default output device"),
      after: () => undefined,
      alert: "Transcription stopped: No default output device",
    },
    {
      name: "the transcription pushes an error (the sound server died)",
      before: () => undefined,
      after: () =>
        push({
          event: "error",
          data: { message: "IO error: Connection refused" },
        }),
      alert: "Transcription stopped: IO error: Connection refused",
    },
    {
      name: "the socket cannot be made",
      before: () => {
        fakeShell.settings = { HELP_SERVICE_URL: "http://help.example.test" };
      },
      after: () => undefined,
      alert: "Could not connect to the AI service. Press Start to try again.",
    },
    {
      name: "there is no id token",
      before: () => useSessionStore.setState({ session: {} }),
      after: () => undefined,
      alert: "You are not signed in. Please sign in again.",
    },
  ])("$name", async ({ before, after, alert }) => {
    before();
    openPage();
    await clickStart();
    if (FakeSocket.made.length > 0) act(() => socket().open());
    after();
    await vi.waitFor(() =>
      expect(screen.getByRole("alert")).toHaveTextContent(alert),
    );
    expect(button("Start")).toBeInTheDocument();
    await vi.waitFor(() =>
      expect(fakeShell.commands("stop_transcription")).toHaveLength(1),
    );
    const made = FakeSocket.made.at(-1);
    if (made) expect(made.closedWith).toEqual([1000, "Manual disconnect"]);

    // Once the cause is gone, acting again takes the alert away.
    fakeShell.answer("list_audios", ["Speakers"]);
    fakeShell.answer("default_audio", "Speakers");
    fakeShell.answer("start_audio_transcription", null);
    fakeShell.settings = { HELP_SERVICE_URL: "https://help.example.test" };
    signIn();
    await clickStart();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a lost connection keeps the session while it is retried; giving up ends it", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await running();
    act(() => socket().lose(1011));
    // Retrying: the capture goes on under "Stop"; nothing can be sent meanwhile.
    expect(button("Stop")).toBeInTheDocument();
    expect(button("Send")).toBeDisabled();
    expect(button("Take screenshot")).toBeDisabled();
    for (const wait of [2000, 4000, 6000]) {
      await act(() => vi.advanceTimersByTimeAsync(wait));
      act(() => socket().fail());
    }
    expect(FakeSocket.made).toHaveLength(4);
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Lost the connection to the AI service. Press Start to try again.",
    );
    expect(button("Start")).toBeInTheDocument();
    expect(fakeShell.commands("stop_transcription")).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith(
      "Max reconnect attempts reached",
    );
  });

  it("the service closing the socket in order ends the session; its channel is released", async () => {
    await running();
    const channel = (
      fakeShell.commands("start_audio_transcription")[0].args as {
        onEvent: { closed?: boolean };
      }
    ).onEvent;
    act(() => socket().lose(1000));
    await vi.waitFor(() =>
      expect(screen.getByRole("alert")).toHaveTextContent(
        "The AI service ended the session. Press Start to begin a new one.",
      ),
    );
    expect(button("Start")).toBeInTheDocument();
    await vi.waitFor(() =>
      expect(fakeShell.commands("stop_transcription")).toHaveLength(1),
    );
    expect(channel.closed).toBe(true);
    expect(FakeSocket.made).toHaveLength(1);
  });

  it("while connecting the control reads Stop and the screenshot waits for the socket", async () => {
    openPage();
    await clickStart();
    expect(button("Stop")).toBeInTheDocument();
    expect(button("Take screenshot")).toBeDisabled();
    act(() => socket().open());
    expect(button("Take screenshot")).toBeEnabled();
    expect(button("Send")).toBeEnabled();
  });
});

describe("live page: one message that goes wrong", () => {
  const questionAlert = () =>
    within(screen.getByTestId("question-bar")).queryByRole("alert");
  const sentQuestions = () =>
    socket()
      .frames()
      .map((frame) => frame.content_text);

  it.each([
    {
      name: "a frame of the service that is not JSON",
      wrong: () => act(() => socket().receive("{oops")),
      alert: "The AI service sent an answer the app cannot read.",
    },
    {
      name: "an answer of the service without its text",
      wrong: () =>
        act(() => socket().receive({ message_type: "OthersAIResponse" })),
      alert: "The AI service sent an answer the app cannot read.",
    },
    {
      name: "a transcription message without its text",
      wrong: () => push({ event: "final", data: { uuid: "u", timestamp: 1 } }),
      alert: "The speech transcription sent an answer the app cannot read.",
    },
  ])(
    "$name: shown beside the question field until a good one; the session goes on",
    async ({ wrong, alert }) => {
      await running();
      push({ event: "final", data: { uuid: "a", timestamp: 1, text: "One?" } });
      wrong();
      expect(questionAlert()).toHaveTextContent(alert);
      expect(screen.getAllByRole("alert")).toHaveLength(1);
      expect(screen.getByTestId("transcript-list")).toHaveTextContent("One?");
      expect(button("Stop")).toBeInTheDocument();
      expect(button("Send")).toBeEnabled();
      expect(fakeShell.commands("stop_transcription")).toEqual([]);

      act(() => socket().receive({ type: "others_ai_start" }));
      push({ event: "final", data: { uuid: "b", timestamp: 2, text: "Two?" } });
      expect(questionAlert()).toBeNull();
      expect(sentQuestions()).toEqual(["One?", "Two?"]);
    },
  );

  it("a blank typed question says why it was not sent; the next send clears it", async () => {
    await running();
    const field = screen.getByLabelText("Question");
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyUp(field, { key: "Enter" });
    expect(questionAlert()).toHaveTextContent(
      "Type a question before sending it.",
    );
    expect(field).toHaveValue("   ");
    fireEvent.change(field, { target: { value: "Why?" } });
    fireEvent.click(button("Send")!);
    expect(questionAlert()).toBeNull();
    expect(field).toHaveValue("");
    expect(sentQuestions()).toEqual(["Why?"]);
  });
});

describe("live page: screenshots", () => {
  it.each([
    {
      name: "the core fails to capture",
      setup: () =>
        fakeShell.fail("screenshot_all", "Failed to capture screen!"),
      alert: "The screenshot failed: Failed to capture screen!",
    },
    {
      name: "the capture cannot be sent",
      setup: () => {
        socket().throwOnSend = true;
      },
      alert: "The screenshot could not be sent. Please try again.",
    },
  ])("$name: the alert, no check mark", async ({ setup, alert }) => {
    await running();
    setup();
    await act(async () => {
      fireEvent.click(button("Take screenshot")!);
    });
    expect(screen.getByRole("alert")).toHaveTextContent(alert);
    expect(screen.queryByLabelText("Screenshot taken")).toBeNull();
    expect(button("Take screenshot")).toBeEnabled();
    // The session goes on.
    expect(button("Stop")).toBeInTheDocument();
  });

  it("a screenshot taken and sent shows the check mark and no alert", async () => {
    await running();
    await act(async () => {
      fireEvent.click(button("Take screenshot")!);
    });
    expect(screen.getByLabelText("Screenshot taken")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(JSON.parse(socket().sent[0])).toMatchObject({
      message_type: "Vision",
      content_image: "PNG",
    });
  });
});
