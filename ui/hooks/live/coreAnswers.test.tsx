import type { ReactNode } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, renderHook, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  AudioDevicePanel,
  MicDevicePanel,
} from "@/components/live/DevicePanel";
import { useScreenshot } from "@/hooks/live/useScreenshot";
import { fakeShell } from "@/tests/support/fakeShell";

// The core's answers to the live page's commands, checked where they enter.

function wrapper({ children }: { children: ReactNode }) {
  const client = new QueryClient({
    defaultOptions: { queries: { retry: false } },
  });
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});

describe("screenshot answers", () => {
  it.each<[string, unknown]>([
    ["null", null],
    ["a bare text", "iVBORw0KGgo="],
    ["no picture", { timestamp: 1 }],
    ["a time that is no number", { data: "iVBORw0KGgo=", timestamp: "now" }],
    ["a picture that is no base64", { data: '"><img src=x>', timestamp: 1 }],
  ])("%s fails the capture and keeps the history", async (_case, answer) => {
    fakeShell.answer("screenshot_all", answer);
    const { result } = renderHook(() => useScreenshot());
    await act(() =>
      expect(result.current.takeScreenShot()).rejects.toThrow(
        "The screen capture sent an answer the app cannot read.",
      ),
    );
    expect(result.current.shotHistory).toEqual([]);
  });
});

describe("device answers", () => {
  it.each<[string, string, unknown, RegExp]>([
    ["list_audios", "no list", { 0: "Speakers" }, /audio devices/],
    ["list_audios", "a name that is no text", ["Speakers", 3], /audio devices/],
    ["list_mics", "null", null, /mic devices/],
  ])(
    "%s answering %s shows the panel's alert",
    async (cmd, _case, answer, heading) => {
      fakeShell.answer("list_audios", ["Speakers"]);
      fakeShell.answer("list_mics", ["Microphone"]);
      fakeShell.answer("default_audio", "Speakers");
      fakeShell.answer("default_mic", "Microphone");
      fakeShell.answer(cmd, answer);
      render(cmd === "list_mics" ? <MicDevicePanel /> : <AudioDevicePanel />, {
        wrapper,
      });
      const alert = await screen.findByRole("alert");
      expect(alert).toHaveTextContent(heading);
      expect(alert).toHaveTextContent(
        "The sound system sent an answer the app cannot read.",
      );
    },
  );
});
