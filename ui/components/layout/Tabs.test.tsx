import { describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import {
  Tab,
  TabList,
  TabPanel,
  TabPanels,
  Tabs,
} from "@/components/layout/Tabs";

function Counter() {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>count {count}</button>;
}

describe("tab strip", () => {
  it("shows only the active panel and drops the state of one left behind", () => {
    render(
      <Tabs defaultTab="ai">
        <TabList>
          <Tab tab="ai" activeClassName="font-bold">
            AI
          </Tab>
          <Tab tab="transcript">Transcript</Tab>
        </TabList>
        <TabPanels>
          <TabPanel tab="ai">
            <Counter />
          </TabPanel>
          <TabPanel tab="transcript">lines</TabPanel>
        </TabPanels>
      </Tabs>,
    );
    expect(screen.getByRole("tab", { name: "AI" })).toHaveClass(
      "bg-purple-500/20",
      "font-bold",
    );
    expect(screen.getByRole("tab", { name: "Transcript" })).toHaveClass(
      "bg-white/20",
    );
    expect(screen.queryByText("lines")).not.toBeInTheDocument();

    fireEvent.click(screen.getByText("count 0"));
    expect(screen.getByText("count 1")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("tab", { name: "Transcript" }));
    expect(screen.getByText("lines")).toBeInTheDocument();
    expect(screen.queryByText(/count/)).not.toBeInTheDocument();

    fireEvent.click(screen.getByRole("tab", { name: "AI" }));
    expect(screen.getByText("count 0")).toBeInTheDocument();
  });

  it.each([
    ["Tab", <Tab key="t" tab="x" />],
    ["TabPanel", <TabPanel key="p" tab="x" />],
  ])("%s outside Tabs throws", (_, element) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(element)).toThrow(
      "Tab components must be used within a Tabs provider",
    );
  });
});
