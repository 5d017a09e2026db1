import { formatChatTime } from "@/components/answer/formatTime";
import type { ScreenCapture } from "@/hooks/live/useScreenshot";

/** The session's screenshots, newest first. */
export function ScreenshotGallery({ shots }: { shots: ScreenCapture[] }) {
  return (
    <div
      data-testid="screenshot-gallery"
      className="grid size-full grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] content-start gap-3 overflow-y-auto"
    >
      {shots.map((shot, index) => (
        <figure
          key={`${shot.timestamp}-${index}`}
          className="overflow-hidden rounded-lg bg-purple-900/30"
        >
          <img
            src={`data:image/png;base64,${shot.data}`}
            alt="Screenshot"
            className="w-full"
          />
          <figcaption className="p-1 text-xs text-purple-100">
            {formatChatTime(shot.timestamp)}
          </figcaption>
        </figure>
      ))}
    </div>
  );
}
