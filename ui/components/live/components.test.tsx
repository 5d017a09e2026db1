import type { ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AiMessageList } from "@/components/live/AiMessageList";
import {
  AudioDevicePanel,
  MicDevicePanel,
} from "@/components/live/DevicePanel";
import { LiveSessionView } from "@/components/live/LiveSessionView";
import { PanelBoundary } from "@/components/live/PanelBoundary";
import { QuestionBar } from "@/components/live/QuestionBar";
import { ScreenshotGallery } from "@/components/live/ScreenshotGallery";
import { SessionControlBar } from "@/components/live/SessionControlBar";
import { TranscriptList } from "@/components/live/TranscriptList";
import { fakeShell } from "@/tests/support/fakeShell";

function withQueries(children: ReactNode) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

beforeEach(() => {
  Element.prototype.scrollIntoView = vi.fn();
});

describe("device panels", () => {
  it("marks and pre-selects the default device", async () => {
    fakeShell.answer("list_audios", ["Speakers", "Headset"]);
    fakeShell.answer("default_audio", "Headset");
    render(withQueries(<AudioDevicePanel />));
    expect(screen.getByText("Loading Audio Devices...")).toBeInTheDocument();
    const list = await screen.findByRole("combobox", { name: "Audio Device" });
    expect(
      screen.getByText("Speaker audio captures and transcripts"),
    ).toBeInTheDocument();
    expect(
      within(list)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Speakers", "Headset (Default)"]);
    expect(list).toHaveValue("Headset");
  });

  it("without a default marks nothing and shows the first device", async () => {
    fakeShell.answer("list_mics", ["Mic A", "Mic B"]);
    fakeShell.answer("default_mic", null);
    render(withQueries(<MicDevicePanel />));
    const list = await screen.findByRole("combobox", { name: "Mic Device" });
    expect(list).toHaveValue("Mic A");
    expect(screen.queryByText(/\(Default\)/)).not.toBeInTheDocument();
  });

  it("a failed list shows the failure with the core's text", async () => {
    fakeShell.fail("list_audios", "Failed to get list of devices");
    fakeShell.answer("default_audio", "Speakers");
    render(withQueries(<AudioDevicePanel />));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Failed to fetch audio devices");
    expect(alert).toHaveTextContent("Failed to get list of devices");
  });
});

describe("SessionControlBar", () => {
  const bar = (props: Partial<Parameters<typeof SessionControlBar>[0]>) => (
    <SessionControlBar
      onScreenShot={async () => true}
      onStartSession={() => undefined}
      onStopSession={() => undefined}
      isSessionStart={false}
      {...props}
    />
  );

  it("shows Start before the session and Stop during it, each calling its own handler", () => {
    const onStartSession = vi.fn();
    const onStopSession = vi.fn();
    const { rerender } = render(bar({ onStartSession, onStopSession }));
    expect(
      screen.getByRole("button", { name: "Take screenshot" }),
    ).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Start" }));
    rerender(bar({ onStartSession, onStopSession, isSessionStart: true }));
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(onStartSession).toHaveBeenCalledTimes(1);
    expect(onStopSession).toHaveBeenCalledTimes(1);
  });

  // Each row: what the screenshot handler does, whether the check mark shows.
  it.each([
    ["resolves true (taken)", "resolve-true", true],
    ["resolves false (failed, shown by the page)", "resolve-false", false],
    ["rejects", "reject", false],
  ] as const)(
    "a screenshot that %s: loading, then the check mark for 1,500 ms only when taken",
    async (_, outcome, taken) => {
      vi.useFakeTimers();
      let finish: () => void = () => undefined;
      const onScreenShot = vi.fn(
        () =>
          new Promise<boolean>((resolve, reject) => {
            finish = () =>
              outcome === "reject"
                ? reject(new Error("boom"))
                : resolve(outcome === "resolve-true");
          }),
      );
      render(bar({ onScreenShot, isSessionStart: true }));
      const button = screen.getByRole("button", { name: "Take screenshot" });
      fireEvent.click(button);
      expect(screen.getByLabelText("Taking screenshot")).toBeInTheDocument();
      expect(button).toBeDisabled();
      fireEvent.click(button);
      await act(async () => finish());
      if (taken) {
        expect(screen.getByLabelText("Screenshot taken")).toBeInTheDocument();
        act(() => vi.advanceTimersByTime(1499));
        expect(button).toBeDisabled();
        act(() => vi.advanceTimersByTime(1));
      } else {
        expect(screen.queryByLabelText("Screenshot taken")).toBeNull();
      }
      expect(button).toBeEnabled();
      expect(onScreenShot).toHaveBeenCalledTimes(1);
    },
  );

  it("the screenshot button follows canScreenShot, not the session", () => {
    render(bar({ isSessionStart: true, canScreenShot: false }));
    expect(screen.getByRole("button", { name: "Stop" })).toBeInTheDocument();
    expect(
      screen.getByRole("button", { name: "Take screenshot" }),
    ).toBeDisabled();
  });
});

describe("QuestionBar", () => {
  it.each([
    ["enabled", true, 1],
    ["disabled", false, 0],
  ])("Enter released sends exactly when Send is %s", (_, canSend, sends) => {
    const onSend = vi.fn();
    render(
      <QuestionBar
        question="Why?"
        onQuestionChange={() => undefined}
        onSend={onSend}
        canSend={canSend}
      />,
    );
    const field = screen.getByLabelText("Question");
    fireEvent.keyUp(field, { key: "a" });
    fireEvent.keyUp(field, { key: "Enter" });
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(onSend).toHaveBeenCalledTimes(sends * 2);
  });

  it("shows its alert above the field", () => {
    render(
      <QuestionBar
        question=""
        onQuestionChange={() => undefined}
        onSend={() => undefined}
        canSend
        alert="Type a question before sending it."
      />,
    );
    expect(
      within(screen.getByTestId("question-bar")).getByRole("alert"),
    ).toHaveTextContent("Type a question before sending it.");
  });
});

describe("PanelBoundary", () => {
  function Broken(): ReactNode {
    throw new Error("cannot draw");
  }

  it("shows the failing panel's alert in its place and leaves its siblings drawn", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(
      <>
        <PanelBoundary panel="The answers">
          <Broken />
        </PanelBoundary>
        <PanelBoundary panel="The transcript">
          <p>a line</p>
        </PanelBoundary>
      </>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent(
      "The answers could not be shown.",
    );
    expect(screen.getByText("a line")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(
      "The answers could not be drawn:",
      "cannot draw",
      expect.any(String),
    );
  });

  it("a live page's code panel that fails keeps the transcript, the controls and the answers", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(
      <LiveSessionView
        devicePanel={null}
        history={[{ text: "heard line", uuid: "u", timestamp: 1 }]}
        latestTranscription={null}
        question={{
          question: "",
          onQuestionChange: () => undefined,
          onSend: () => undefined,
          canSend: true,
        }}
        controls={{
          onScreenShot: async () => true,
          onStartSession: () => undefined,
          onStopSession: () => undefined,
          isSessionStart: true,
        }}
        alert={null}
        shots={[]}
        aiMessages={[
          {
            id: 1,
            type: "ai_response",
            content: "an answer",
            timestamp: new Date(),
          },
        ]}
        aiStreamingMessage=""
        isAiStreaming={false}
        codePanel={<Broken />}
      />,
    );
    fireEvent.click(screen.getByRole("tab", { name: "Code" }));
    expect(screen.getByRole("alert")).toHaveTextContent(
      "The code could not be shown.",
    );
    expect(screen.getByText("heard line")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Stop" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Send" })).toBeEnabled();
    fireEvent.click(screen.getByRole("tab", { name: "AI" }));
    expect(screen.getByText("an answer")).toBeInTheDocument();
  });
});

describe("TranscriptList", () => {
  it("is empty until a line or a partial text arrives; an error or no-match shows nothing", () => {
    const { rerender } = render(
      <TranscriptList history={[]} latest={{ reason: "Unmatched Speech" }} />,
    );
    expect(
      screen.getByText("You don't have any messages yet"),
    ).toBeInTheDocument();
    rerender(
      <TranscriptList history={[]} latest={{ message: "Rate limited" }} />,
    );
    expect(screen.queryByText("Rate limited")).not.toBeInTheDocument();
    rerender(
      <TranscriptList history={[]} latest={{ uuid: "u", text: "Hello th" }} />,
    );
    expect(screen.getByText("Hello th")).toBeInTheDocument();
  });

  it("draws the history with captions, then the partial line", () => {
    render(
      <TranscriptList
        history={[
          { text: "first", uuid: "u", timestamp: 1 },
          { text: "analysis", uuid: "v", timestamp: 2, caption: "code editor" },
        ]}
        latest={{ uuid: "u", text: "still talking" }}
      />,
    );
    const list = screen.getByTestId("transcript-list");
    expect(list.textContent).toMatch(
      /first.*code editor.*analysis.*still talking/s,
    );
    expect(screen.getAllByTestId("bubble-caption")).toHaveLength(1);
  });

  it("follows new lines, once a display frame, only while the user is within 50 px of the bottom", () => {
    const scroll = vi.mocked(Element.prototype.scrollIntoView);
    // Display frames run when the test says.
    const frames = new Map<number, FrameRequestCallback>();
    let lastFrame = 0;
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((run) => {
      frames.set(++lastFrame, run);
      return lastFrame;
    });
    vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) =>
      frames.delete(id),
    );
    const nextFrame = () =>
      act(() => {
        const due = [...frames.values()];
        frames.clear();
        due.forEach((run) => run(0));
      });

    const history = [{ text: "a", uuid: "u", timestamp: 1 }];
    const say = (text: string) =>
      rerender(
        <TranscriptList history={history} latest={{ uuid: "u", text }} />,
      );
    const { rerender } = render(
      <TranscriptList history={history} latest={{ uuid: "u", text: "1" }} />,
    );
    const list = screen.getByTestId("transcript-list");
    const scrollTo = (top: number, height = 1000) => {
      Object.defineProperties(list, {
        scrollHeight: { configurable: true, value: height },
        clientHeight: { configurable: true, value: 600 },
        scrollTop: { configurable: true, value: top },
      });
      fireEvent.scroll(list);
    };
    nextFrame();
    // A smooth scroll on its way down while the list grows keeps following.
    scrollTo(100, 2000);
    scrollTo(300, 2000);
    scroll.mockClear();
    // Lines that come between two frames are followed once, at the next.
    say("1b");
    say("1bc");
    say("1bcd");
    expect(scroll).not.toHaveBeenCalled();
    nextFrame();
    expect(scroll).toHaveBeenCalledTimes(1);
    expect(scroll).toHaveBeenCalledWith({ behavior: "smooth" });

    scrollTo(400); // at the bottom
    say("1bcde");
    scrollTo(200); // the user scrolls up, 200 px above the bottom, before the frame
    say("2");
    scroll.mockClear();
    nextFrame();
    expect(scroll).not.toHaveBeenCalled();
    scrollTo(360); // back within 50 px
    nextFrame();
    expect(scroll).toHaveBeenCalledWith({ behavior: "smooth" });
    vi.restoreAllMocks();
  });
});

describe("AiMessageList and ScreenshotGallery", () => {
  it("shows the finished answers, then the streaming one", () => {
    const { rerender } = render(<AiMessageList messages={[]} latest="" />);
    expect(
      screen.getByText("You don't have any messages yet"),
    ).toBeInTheDocument();
    rerender(
      <AiMessageList
        messages={[
          {
            id: 1,
            type: "ai_response",
            content: "Done answer",
            timestamp: new Date(),
          },
        ]}
        latest="Stream"
      />,
    );
    expect(screen.getByTestId("ai-message-list").textContent).toMatch(
      /Done answer.*Stream/s,
    );
  });

  it("draws each capture as a PNG data URL, in list order", () => {
    render(
      <ScreenshotGallery
        shots={[
          { data: "NEW", timestamp: Date.UTC(2026, 0, 2) },
          { data: "OLD", timestamp: Date.UTC(2026, 0, 1) },
        ]}
      />,
    );
    expect(
      screen
        .getAllByAltText("Screenshot")
        .map((img) => img.getAttribute("src")),
    ).toEqual(["data:image/png;base64,NEW", "data:image/png;base64,OLD"]);
  });
});
