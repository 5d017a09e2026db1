import { VscChromeClose } from "react-icons/vsc";
import { Layout } from "@/components/layout/Layout";
import { WindowService } from "@/services/Windows";
import { dragRegion } from "./dragRegion";
import { TitleBarSettings } from "./TitleBarSettings";

async function closeApp() {
  // The main window, if there is one, goes first; the auth window closes either way.
  await WindowService.closeWindow("main");
  await WindowService.closeCurrentWindow();
}

export function AuthTitleBar() {
  return (
    <Layout {...dragRegion} className="z-50 grid shrink-0 grid-cols-4">
      <TitleBarSettings />
      <div
        {...dragRegion}
        className="col-span-2 flex items-center justify-center"
      >
        <h1
          {...dragRegion}
          className="font-semibold text-slate-300 select-none"
        />
      </div>
      <div
        {...dragRegion}
        className="flex items-center justify-end gap-1.5 p-0.5"
      >
        <button
          type="button"
          aria-label="Close"
          className="flex size-6 items-center justify-center text-slate-400 hover:text-red-600"
          onClick={() => void closeApp()}
        >
          <VscChromeClose className="size-5" aria-hidden />
        </button>
      </div>
    </Layout>
  );
}
