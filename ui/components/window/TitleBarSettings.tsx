import { ContentProtectionControl } from "./ContentProtectionControl";
import { dragRegion } from "./dragRegion";
import { OpacityControl } from "./OpacityControl";

// The first column of both title bars: transparency and screen-capture protection.
export function TitleBarSettings() {
  return (
    <div {...dragRegion} className="flex items-center gap-2 px-2 py-0.5">
      <OpacityControl />
      <ContentProtectionControl />
    </div>
  );
}
