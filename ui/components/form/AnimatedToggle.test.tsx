import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { AnimatedToggle } from "@/components/form/AnimatedToggle";

const values = ["editor", "execution"] as const;

function renderToggle(value: string, onChange = vi.fn()) {
  const view = render(
    <AnimatedToggle
      values={values as unknown as readonly [string, string]}
      value={value}
      renderLeft={() => "Editor"}
      renderRight={() => "Execution"}
      onChange={onChange}
    />,
  );
  return { ...view, onChange };
}

const pressed = (name: string) =>
  screen.getByText(name).getAttribute("aria-pressed");

describe("AnimatedToggle", () => {
  it("starts on the left without reporting when the value is the left one", () => {
    const { onChange } = renderToggle("editor");
    expect(pressed("Editor")).toBe("true");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("moves right at mount and reports it when the value is the right one", () => {
    const { onChange } = renderToggle("execution");
    expect(pressed("Execution")).toBe("true");
    expect(onChange.mock.calls).toEqual([["execution"]]);
  });

  it("reports a click on the other half only", () => {
    const { onChange } = renderToggle("editor");
    fireEvent.click(screen.getByText("Editor"));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Execution"));
    fireEvent.click(screen.getByText("Execution"));
    fireEvent.click(screen.getByText("Editor"));
    expect(onChange.mock.calls).toEqual([["execution"], ["editor"]]);
  });

  it("follows value changes; an unknown value selects the right half", () => {
    const onChange = vi.fn();
    const { rerender } = renderToggle("editor", onChange);
    const again = (value: string) =>
      rerender(
        <AnimatedToggle
          values={values as unknown as readonly [string, string]}
          value={value}
          renderLeft={() => "Editor"}
          renderRight={() => "Execution"}
          onChange={onChange}
        />,
      );
    again("something else");
    expect(pressed("Execution")).toBe("true");
    again("editor");
    expect(pressed("Editor")).toBe("true");
    expect(onChange.mock.calls).toEqual([["execution"], ["editor"]]);
  });
});
