import { describe, expect, it } from "vitest";
import { createRef } from "react";
import { render, screen } from "@testing-library/react";
import { FieldInfo, type FieldInfoField } from "@/components/form/FieldInfo";
import { InputField } from "@/components/form/InputField";
import { GlassLayout } from "@/components/layout/GlassLayout";

function field(meta: Partial<FieldInfoField["state"]["meta"]>): FieldInfoField {
  return {
    state: {
      meta: {
        isTouched: false,
        isValid: true,
        isValidating: false,
        errors: [],
        ...meta,
      },
    },
  };
}

describe("FieldInfo", () => {
  it.each([
    [
      "untouched and invalid",
      { isValid: false, errors: [{ message: "Required" }] },
      null,
      false,
    ],
    ["touched and valid", { isTouched: true }, null, false],
    [
      "touched and invalid",
      {
        isTouched: true,
        isValid: false,
        errors: [{ message: "Too short." }, { message: "No digit." }],
      },
      "Too short.No digit.",
      false,
    ],
    ["validating", { isValidating: true }, null, true],
    [
      "invalid while validating",
      {
        isTouched: true,
        isValid: false,
        isValidating: true,
        errors: ["Taken"],
      },
      "Taken",
      true,
    ],
  ])("%s", (_, meta, message, loading) => {
    render(<FieldInfo field={field(meta)} />);
    const alert = screen.queryByRole("alert");
    if (message === null) expect(alert).toBeNull();
    else expect(alert).toHaveTextContent(message);
    expect(screen.queryByLabelText("Validating") !== null).toBe(loading);
  });
});

describe("InputField and GlassLayout", () => {
  it("passes the ref and properties to the input, the caller's classes winning", () => {
    const ref = createRef<HTMLInputElement>();
    render(<InputField ref={ref} placeholder="Email" className="bg-white/5" />);
    const input = screen.getByPlaceholderText("Email");
    expect(ref.current).toBe(input);
    expect(input).toHaveClass("bg-white/5", "focus:ring-purple-500");
    expect(input).not.toHaveClass("bg-white/20");
  });

  it("lets a panel's caller replace its background", () => {
    render(<GlassLayout className="bg-slate-600/20">panel</GlassLayout>);
    const panel = screen.getByText("panel");
    expect(panel).toHaveClass(
      "backdrop-blur-lg",
      "bg-slate-600/20",
      "shadow-2xl",
    );
    expect(panel).not.toHaveClass("bg-white/10");
  });
});
