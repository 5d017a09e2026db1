import type { ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { TranscriptionEvent } from "@/hooks/live/transcription.types";
import { useScreenshot } from "@/hooks/live/useScreenshot";
import { useTranscription } from "@/hooks/live/useTranscription";
import { useAudioCommands } from "@/hooks/live/useTranscriptionCommands";
import { fakeShell } from "@/tests/support/fakeShell";

// The shell's channels can be closed; the page closes its channel when it goes away.
vi.mock("@/shell", async () => {
  const { fakeShellModule } = await import("@/tests/support/fakeShell");
  class ClosableChannel<T> extends fakeShellModule.Channel<T> {
    closed = false;
    close() {
      this.closed = true;
    }
  }
  return { ...fakeShellModule, Channel: ClosableChannel };
});

function wrapper({ children }: { children: ReactNode }) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

/** Delivers `messages` through the channel of the last start, in one batch. */
function push(...messages: unknown[]) {
  const start = fakeShell.calls
    .filter((call) => call.cmd.endsWith("_transcription"))
    .at(-1);
  const channel = (start?.args as { onEvent: { onmessage(m: unknown): void } })
    .onEvent;
  act(() => messages.forEach((message) => channel.onmessage(message)));
}

const intrim = (text: string): TranscriptionEvent => ({
  event: "intrim",
  data: { uuid: "u-1", text },
});
const final = (
  text: string,
  timestamp = 1_700_000_000_000,
): TranscriptionEvent => ({
  event: "final",
  data: { timestamp, uuid: "u-1", text },
});

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  for (const cmd of [
    "start_audio_transcription",
    "start_mic_transcription",
    "stop_transcription",
  ])
    fakeShell.answer(cmd, null);
  fakeShell.answer("list_audios", ["Speakers"]);
  fakeShell.answer("default_audio", "Speakers");
  fakeShell.answer("list_mics", ["Microphone"]);
  fakeShell.answer("default_mic", null);
});

async function started(onFinal?: (m: TranscriptionEvent) => void) {
  const hook = renderHook(() => useAudioCommands({ onFinal }), { wrapper });
  await act(() => hook.result.current.startAudioTranscription());
  return hook;
}

describe("transcription hooks", () => {
  it("start sends only onEvent (the channel), stop sends nothing", async () => {
    const { result } = await started();
    await act(() => result.current.stopAudioTranscription());
    const [start] = fakeShell.commands("start_audio_transcription");
    expect(Object.keys(start.args as object)).toEqual(["onEvent"]);
    expect(fakeShell.commands("stop_transcription")[0].args).toEqual({});
  });

  // Each row: the message pushed, then the partial text, the history's texts and the
  // latest final's text.
  const sequence: Array<
    [TranscriptionEvent, string | undefined, string[], string | null]
  > = [
    [
      { event: "unMatch", data: { reason: "Unmatched Speech" } },
      undefined,
      [],
      null,
    ],
    [intrim("Tell"), "Tell", [], null],
    [intrim("Tell me"), "Tell me", [], null],
    [
      final("Tell me about you."),
      undefined,
      ["Tell me about you."],
      "Tell me about you.",
    ],
    [intrim("Why"), "Why", ["Tell me about you."], "Tell me about you."],
    [
      { event: "error", data: { message: "Rate limited" } },
      undefined,
      ["Tell me about you."],
      "Tell me about you.",
    ],
    [final(""), undefined, ["Tell me about you.", ""], ""],
  ];

  it("turns the message sequence into the partial line, the history and the latest final", async () => {
    const { result } = await started();
    for (const [message, partial, history, latestFinal] of sequence) {
      push(message);
      const state = result.current;
      const data = state.latestTranscription?.data;
      expect(
        data && "text" in data ? data.text : undefined,
        message.event,
      ).toBe(partial);
      expect(state.history.map((entry) => entry.text)).toEqual(history);
      expect(state.latestFinalTranscription?.data.text ?? null).toBe(
        latestFinal,
      );
    }
    expect(result.current.history[0]).toEqual(final("Tell me about you.").data);
  });

  it("hands every final to onFinal once and in order, also finals of one batch", async () => {
    const seen: string[] = [];
    await started((message) =>
      seen.push((message.data as { text: string }).text),
    );
    push(final("one"), intrim("x"), final("two"), final("three"));
    expect(seen).toEqual(["one", "two", "three"]);
  });

  it("updateHistory appends entries after the finals", async () => {
    const { result } = await started();
    push(final("heard"));
    act(() =>
      result.current.updateHistory({ text: "typed", uuid: "t", timestamp: 5 }),
    );
    expect(result.current.history.map((e) => e.text)).toEqual([
      "heard",
      "typed",
    ]);
  });

  it("a failed start or stop is logged and not thrown", async () => {
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    fakeShell.fail("start_audio_transcription", "No default output device");
    fakeShell.fail("stop_transcription", "boom");
    const { result } = renderHook(() => useAudioCommands(), { wrapper });
    await act(() => result.current.startAudioTranscription());
    await act(() => result.current.stopAudioTranscription());
    expect(error).toHaveBeenCalledWith("No default output device");
    expect(error).toHaveBeenCalledWith("boom");
    expect(result.current.transcriptionFailure).toBe(
      "No default output device",
    );
  });

  it("keeps the failure of a start or an error message until the next start", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.fail("start_audio_transcription", "No default output device");
    const { result } = renderHook(() => useAudioCommands(), { wrapper });
    const failure = () => result.current.transcriptionFailure;
    await act(() => result.current.startAudioTranscription());
    expect(failure()).toBe("No default output device");
    fakeShell.answer("start_audio_transcription", null);
    await act(() => result.current.startAudioTranscription());
    expect(failure()).toBeNull();
    push(
      intrim("Hel"),
      { event: "error", data: { message: "IO error: sound server gone" } },
      intrim("lo"),
    );
    expect(failure()).toBe("IO error: sound server gone");
    await act(() => result.current.startAudioTranscription());
    expect(failure()).toBeNull();
  });

  // Messages of no known kind, or lacking a field of theirs: each is shown as one
  // unreadable message, changes nothing else, and the next good one clears it.
  it.each([
    [
      "a final without text",
      { event: "final", data: { uuid: "u", timestamp: 1 } },
    ],
    [
      "a final whose time is text",
      { event: "final", data: { uuid: "u", text: "x", timestamp: "now" } },
    ],
    ["a partial without data", { event: "intrim" }],
    ["an error with a number", { event: "error", data: { message: 5 } }],
    ["an unknown kind", { event: "paused", data: {} }],
    ["no object at all", "final"],
  ])("%s is unreadable and changes nothing else", async (_, message) => {
    const onFinal = vi.fn();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { result } = await started(onFinal);
    push(final("kept"), intrim("part"));
    const before = result.current;
    push(message);
    expect(result.current.transcriptionEventError).toBe(
      "The speech transcription sent an answer the app cannot read.",
    );
    expect(result.current.history).toBe(before.history);
    expect(result.current.latestTranscription).toBe(before.latestTranscription);
    expect(result.current.transcriptionFailure).toBeNull();
    expect(onFinal).toHaveBeenCalledTimes(1);
    push(intrim("part two"));
    expect(result.current.transcriptionEventError).toBeNull();
  });

  it("extra fields of a message pass", async () => {
    const { result } = await started();
    push({
      event: "final",
      data: { uuid: "u", text: "said", timestamp: 3, offset: 12 },
      seq: 9,
    });
    expect(result.current.history).toEqual([
      { uuid: "u", text: "said", timestamp: 3 },
    ]);
  });

  it("releases each session's channel when it ends, and the last on a new start", async () => {
    type Closable = { closed: boolean };
    const channels = () =>
      fakeShell
        .commands("start_audio_transcription")
        .map((call) => (call.args as { onEvent: Closable }).onEvent);
    const { result } = await started();
    await act(() => result.current.stopAudioTranscription());
    await act(() => result.current.startAudioTranscription());
    expect(channels().map((c) => c.closed)).toEqual([true, false]);
    // A start without a stop (the core stops the old one itself).
    await act(() => result.current.startAudioTranscription());
    expect(channels().map((c) => c.closed)).toEqual([true, true, false]);

    // A start while the stop is still under way keeps its own channel.
    let answerStop!: () => void;
    fakeShell.answer(
      "stop_transcription",
      () => new Promise<null>((resolve) => (answerStop = () => resolve(null))),
    );
    let stopping!: Promise<void>;
    act(() => {
      stopping = result.current.stopAudioTranscription();
    });
    await act(() => result.current.startAudioTranscription());
    answerStop();
    await act(() => stopping);
    expect(channels().map((c) => c.closed)).toEqual([true, true, true, false]);
  });

  it("after the page goes away its channel's messages are dropped", async () => {
    const onFinal = vi.fn();
    const hook = await started(onFinal);
    const channel = (
      fakeShell.commands("start_audio_transcription")[0].args as {
        onEvent: { onmessage(m: unknown): void; closed: boolean };
      }
    ).onEvent;
    hook.unmount();
    expect(channel.closed).toBe(true);
    channel.onmessage(final("late"));
    expect(onFinal).not.toHaveBeenCalled();
  });

  it.each([
    ["live", "start_audio_transcription", "list_audios"],
    ["phone", "start_mic_transcription", "list_mics"],
  ] as const)(
    "useTranscription for a %s interview starts %s",
    async (type, command, listCommand) => {
      const { result, rerender } = renderHook(
        ({ kind }) => useTranscription(kind),
        { wrapper, initialProps: { kind: type as "live" | "phone" } },
      );
      // The choice holds for the page's life.
      rerender({ kind: type === "live" ? "phone" : "live" });
      await act(() => result.current.startTranscription());
      expect(fakeShell.commands(command)).toHaveLength(1);
      await waitFor(() =>
        expect(fakeShell.commands(listCommand)).toHaveLength(1),
      );
      expect(
        fakeShell.calls
          .filter((c) => c.cmd.startsWith("start_"))
          .map((c) => c.cmd),
      ).toEqual([command]);
    },
  );
});

describe("useScreenshot", () => {
  it("keeps captures newest first and leaves the history alone on a failure", async () => {
    let n = 0;
    fakeShell.answer("screenshot_all", () => ({
      data: `P${++n}`,
      timestamp: n,
    }));
    const { result } = renderHook(() => useScreenshot());
    await act(() => result.current.takeScreenShot());
    await act(() => result.current.takeScreenShot());
    expect(result.current.shotHistory.map((s) => s.data)).toEqual(["P2", "P1"]);

    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.fail("screenshot_all", "Failed to capture screen!");
    await act(() =>
      expect(result.current.takeScreenShot()).rejects.toBe(
        "Failed to capture screen!",
      ),
    );
    expect(result.current.shotHistory).toHaveLength(2);
  });
});
