import { HiExclamationTriangle } from "react-icons/hi2";
import { GlassLayout } from "@/components/layout/GlassLayout";
import {
  useAudioCommands,
  useMicCommands,
} from "@/hooks/live/useTranscriptionCommands";

interface DevicePanelProps {
  heading: string;
  line: string;
  kind: "Audio" | "Mic";
  devices: string[] | undefined;
  devicesErr: Error | null;
  defaultDevice: string | null | undefined;
  loading: boolean;
}

/** Informs which devices exist; the capture itself always uses the default one. */
function DevicePanel({
  heading,
  line,
  kind,
  devices,
  devicesErr,
  defaultDevice,
  loading,
}: DevicePanelProps) {
  if (loading) {
    return (
      <GlassLayout className="flex items-center gap-3 rounded-xl bg-purple-500/20 p-4 text-purple-100">
        <span className="loading loading-bars loading-md" />
        <span>Loading {kind} Devices...</span>
      </GlassLayout>
    );
  }
  if (devicesErr) {
    return (
      <GlassLayout
        role="alert"
        className="flex items-center gap-3 rounded-xl bg-red-500/20 p-4"
      >
        <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-red-500 text-white">
          <HiExclamationTriangle className="size-6" aria-hidden />
        </span>
        <div className="min-w-0">
          <p className="font-semibold text-red-100">
            Failed to fetch {kind.toLowerCase()} devices
          </p>
          <p className="text-sm text-red-200 break-words">
            {errorText(devicesErr)}
          </p>
        </div>
      </GlassLayout>
    );
  }
  const names = devices ?? [];
  const preselected = names.includes(defaultDevice ?? "")
    ? (defaultDevice ?? undefined)
    : names[0];
  return (
    <GlassLayout className="flex flex-col gap-2 rounded-xl bg-purple-500/20 p-4 text-purple-50">
      <h3 className="font-semibold">{heading}</h3>
      <p className="text-sm text-purple-200">{line}</p>
      <select
        aria-label={heading}
        // Only informs: the key makes a newly known default the shown option.
        key={preselected ?? ""}
        defaultValue={preselected}
        className="select select-sm w-full bg-purple-900/40 text-purple-50"
      >
        {names.map((name) => (
          <option key={name} value={name}>
            {name === defaultDevice ? `${name} (Default)` : name}
          </option>
        ))}
      </select>
    </GlassLayout>
  );
}

/** A failure's text: the core answers with plain strings, the query library keeps them. */
function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export function AudioDevicePanel() {
  const audio = useAudioCommands();
  return (
    <DevicePanel
      heading="Audio Device"
      line="Speaker audio captures and transcripts"
      kind="Audio"
      devices={audio.audioDevices}
      devicesErr={audio.audioDevicesErr}
      defaultDevice={audio.defaultAudioDevice}
      loading={audio.audioDevicesLoading || audio.defaultAudioDeviceLoading}
    />
  );
}

export function MicDevicePanel() {
  const mic = useMicCommands();
  return (
    <DevicePanel
      heading="Mic Device"
      line="Speaker mic captures and transcripts"
      kind="Mic"
      devices={mic.micDevices}
      devicesErr={mic.micDevicesErr}
      defaultDevice={mic.defaultMicDevice}
      loading={mic.micDevicesLoading || mic.defaultMicDeviceLoading}
    />
  );
}
