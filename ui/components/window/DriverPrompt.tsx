import { useEffect, useState, type ReactNode } from "react";
import { HiCheckBadge } from "react-icons/hi2";
import { usePlatform } from "@/hooks/window/usePlatform";
import { MacService } from "@/services/macos";
import { useSettingsStore } from "@/stores/settings.store";

export const SKIP_KEY = "skipBlackholeSteps";

function readSkipped(): boolean {
  try {
    return sessionStorage.getItem(SKIP_KEY) === "true";
  } catch {
    return false;
  }
}

function Key({ children }: { children: ReactNode }) {
  return <kbd className="kbd kbd-sm text-purple-950">{children}</kbd>;
}

/** On macOS, walks the user through installing and routing sound to BlackHole. */
export function DriverPrompt() {
  const platformName = usePlatform();
  const blackholeStepsShows = useSettingsStore(
    (state) => state.settings.blackholeStepsShows,
  );
  const setBlackholeStepsShow = useSettingsStore(
    (state) => state.setBlackholeStepsShow,
  );
  const initSettings = useSettingsStore((state) => state.init);
  const [skipped, setSkipped] = useState(readSkipped);
  const [installed, setInstalled] = useState(false);

  function takeAnswer(answer: boolean | undefined) {
    console.log("blackhole installed", answer);
    setInstalled(answer ?? false);
  }

  async function checkInstalled() {
    takeAnswer(await MacService.isBlackholeInstalled());
  }

  // Asked on every platform; cores without the driver command only log the refusal.
  useEffect(() => {
    let live = true;
    void MacService.isBlackholeInstalled().then((answer) => {
      if (live) takeAnswer(answer);
    });
    return () => {
      live = false;
    };
  }, []);

  const notMac = platformName !== "macos";
  const flagOff = !blackholeStepsShows;
  console.log(notMac, flagOff, skipped);
  if (notMac || flagOff || skipped) return null;

  async function install() {
    await MacService.installBlackhole();
    await checkInstalled();
  }

  function skipThisTime() {
    try {
      sessionStorage.setItem(SKIP_KEY, "true");
    } catch (error) {
      console.error(error);
    }
    setSkipped(true);
  }

  async function dontShowAgain() {
    await setBlackholeStepsShow(false);
    await initSettings();
  }

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 backdrop-blur-sm">
      <div
        role="dialog"
        aria-label="Blackhole"
        className="flex h-2/3 w-2/3 flex-col rounded-md bg-purple-950/80 p-4 backdrop-blur-3xl"
      >
        <div className="flex min-h-0 flex-1 gap-4">
          <div className="flex w-2/5 flex-col items-center justify-center gap-2 text-center">
            <img src="/blackhole.png" alt="Blackhole" className="w-[300px]" />
            <h2 className="text-2xl font-semibold text-purple-400">
              Blackhole
            </h2>
            <p className="text-sm text-purple-300">
              To help you during interviews or provide real-time assistance,
              this app needs access to your system audio. On macOS, that
              requires installing BlackHole, a free virtual audio driver.
            </p>
            <p className="text-xs text-purple-100">
              Please click “Install BlackHole” below to install it before
              continuing.
            </p>
            {installed ? (
              <div className="flex items-center gap-2 text-xl text-green-500">
                <HiCheckBadge className="size-7" aria-hidden />
                Blackhole Installed
              </div>
            ) : (
              <button
                type="button"
                className="h-10 w-full rounded bg-purple-500 text-white"
                onClick={() => void install()}
              >
                Install Blackhole
              </button>
            )}
          </div>
          <div className="w-3/5 space-y-2 overflow-auto text-white">
            <h2 className="text-2xl font-semibold text-purple-300">
              Blackhole configuration
            </h2>
            <p>
              1. Open <strong>Audio MIDI Setup</strong>→ Press <Key>⌘</Key>+
              <Key>Space</Key> → type <em>“Audio MIDI Setup”</em>
            </p>
            <p>
              2. Click the <Key>+</Key> button in the bottom-left corner and
              choose
              <Key>Create Multi-Output Device</Key>.
            </p>
            <div>
              <p>3. In the right panel, check:</p>
              <ul className="pl-6">
                <li>
                  - Your actual output device (e.g.{" "}
                  <em>MacBook Pro Speakers</em> or <em>AirPods</em>)
                </li>
                <li>
                  - <strong>BlackHole 2ch</strong>
                </li>
              </ul>
            </div>
            <p>
              4. Right-click the new device and choose
              <Key>Use This Device For Sound Output</Key>.
            </p>
            <p>
              5. Done! 🎉 Now your Mac sends system sound to both your speakers
              and BlackHole (which your app can record).
            </p>
          </div>
        </div>
        <div className="mt-4 flex items-center justify-end gap-5">
          <button
            type="button"
            className="text-purple-400 hover:underline"
            onClick={skipThisTime}
          >
            Skip this time
          </button>
          <button
            type="button"
            className="h-8 w-44 rounded bg-purple-600 text-white"
            onClick={() => void dontShowAgain()}
          >
            Don&apos;t show again
          </button>
        </div>
      </div>
    </div>
  );
}
