import {
  createContext,
  useContext,
  useState,
  type ComponentProps,
} from "react";
import { mergeClasses } from "@/utils/mergeClasses";

interface TabsContextValue {
  activeTab: string;
  setActiveTab: (tab: string) => void;
}

const TabsContext = createContext<TabsContextValue | null>(null);

function useTabs(): TabsContextValue {
  const context = useContext(TabsContext);
  if (!context)
    throw new Error("Tab components must be used within a Tabs provider");
  return context;
}

export function Tabs({
  defaultTab = "",
  className,
  children,
  ...rest
}: ComponentProps<"div"> & { defaultTab?: string }) {
  const [activeTab, setActiveTab] = useState(defaultTab);
  return (
    <TabsContext.Provider value={{ activeTab, setActiveTab }}>
      <div
        {...rest}
        className={mergeClasses("size-full flex flex-col", className)}
      >
        {children}
      </div>
    </TabsContext.Provider>
  );
}

export function TabList({
  className,
  children,
  ...rest
}: ComponentProps<"div">) {
  return (
    <div
      role="tablist"
      {...rest}
      className={mergeClasses(
        "flex border-b border-gray-200 bg-gray-50 rounded-t-lg",
        className,
      )}
    >
      {children}
    </div>
  );
}

export function Tab({
  tab,
  className,
  activeClassName,
  inactiveClassName,
  children,
  onClick,
  ...rest
}: ComponentProps<"button"> & {
  tab: string;
  activeClassName?: string;
  inactiveClassName?: string;
}) {
  const { activeTab, setActiveTab } = useTabs();
  const active = activeTab === tab;
  return (
    <button
      type="button"
      role="tab"
      aria-selected={active}
      {...rest}
      onClick={(event) => {
        setActiveTab(tab);
        onClick?.(event);
      }}
      className={mergeClasses(
        "cursor-default px-4 py-2 font-medium text-sm transition-colors duration-200 focus:outline-none",
        active
          ? mergeClasses(
              "text-purple-50 border-none bg-purple-500/20",
              activeClassName,
            )
          : mergeClasses(
              "backdrop-blur-lg bg-white/20 text-gray-50  shadow-2xl hover:text-purple-500",
              inactiveClassName,
            ),
        className,
      )}
    >
      {children}
    </button>
  );
}

export function TabPanels({
  className,
  children,
  ...rest
}: ComponentProps<"div">) {
  return (
    <div {...rest} className={mergeClasses("flex-1", className)}>
      {children}
    </div>
  );
}

/** Renders only while its tab is active, so its content's state resets on switching. */
export function TabPanel({
  tab,
  className,
  activeClass,
  children,
  ...rest
}: ComponentProps<"div"> & { tab: string; activeClass?: string }) {
  const { activeTab } = useTabs();
  if (activeTab !== tab) return null;
  return (
    <div
      role="tabpanel"
      {...rest}
      className={mergeClasses(
        "p-4 flex-1 size-full",
        "backdrop-blur-lg bg-purple-500/20 text-gray-50  shadow-2xl",
        activeClass,
        className,
      )}
    >
      {children}
    </div>
  );
}
