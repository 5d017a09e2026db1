import { describe, expect, it, vi } from "vitest";
import { createRef } from "react";
import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { acceptHint, FileDragField } from "@/components/form/FileDragField";

const pdf = new File(["%PDF"], "cv.pdf", { type: "application/pdf" });
const txt = new File(["notes"], "notes.txt", { type: "text/plain" });

function dataTransfer(files: File[]) {
  return {
    files,
    items: files.map((file) => ({ kind: "file", type: file.type })),
    types: ["Files"],
  };
}

/** jsdom's input refuses plain file arrays; let it hold them as a browser would. */
function assignableFiles(input: HTMLInputElement) {
  Object.defineProperty(input, "files", {
    configurable: true,
    writable: true,
    value: null,
  });
}

function renderField(props: Partial<Parameters<typeof FileDragField>[0]> = {}) {
  const onFilesSelected = vi.fn();
  const ref = createRef<HTMLInputElement>();
  const view = render(
    <FileDragField onFilesSelected={onFilesSelected} ref={ref} {...props} />,
  );
  const field = screen.getByRole("button");
  return { ...view, field, input: ref.current!, onFilesSelected };
}

describe("FileDragField", () => {
  it.each([
    [".pdf, .doc, .docx, .txt, .md ", "PDF, DOC, DOCX, TXT, MD "],
    [".pdf", "PDF"],
    ["image.png,.tar.gz", "PNG, TAR"],
  ])("hints %j as %j", (accept, hint) => {
    expect(acceptHint(accept)).toBe(hint);
  });

  it("shows the default content with the accepted kinds", () => {
    renderField({ accept: ".pdf, .doc, .docx, .txt, .md " });
    expect(
      screen.getByText("Drag files here or click to browse"),
    ).toBeInTheDocument();
    expect(
      screen.getByText("Select a file (PDF, DOC, DOCX, TXT, MD )", {
        normalizer: (t) => t,
      }),
    ).toBeInTheDocument();
  });

  it("says multiple files may be chosen", () => {
    renderField({ multiple: true });
    expect(screen.getByText("Select multiple files")).toBeInTheDocument();
  });

  it("hands a drop over exactly once, even though it raises a change on the input", () => {
    const onChange = vi.fn();
    const { field, input, onFilesSelected } = renderField({ onChange });
    assignableFiles(input);

    fireEvent.drop(field, { dataTransfer: dataTransfer([pdf, txt]) });

    expect(input.files).toEqual([pdf, txt]);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onFilesSelected).toHaveBeenCalledTimes(1);
    expect(onFilesSelected).toHaveBeenCalledWith([pdf, txt]);
  });

  it("hands a pick from the file chooser over exactly once", async () => {
    const { input, onFilesSelected } = renderField();
    await userEvent.upload(input, pdf);
    expect(onFilesSelected).toHaveBeenCalledTimes(1);
    expect(onFilesSelected).toHaveBeenCalledWith([pdf]);
  });

  it("keeps the dragging look while the pointer moves over its own text", () => {
    const { field } = renderField();
    const text = screen.getByText("Drag files here or click to browse");
    fireEvent.dragEnter(field, { dataTransfer: dataTransfer([pdf]) });
    expect(screen.getByText("Drop files here")).toBeInTheDocument();

    fireEvent.dragEnter(text, { dataTransfer: dataTransfer([pdf]) });
    fireEvent.dragLeave(field, { dataTransfer: dataTransfer([pdf]) });
    expect(screen.getByText("Drop files here")).toBeInTheDocument();
    expect(field).toHaveClass("border-slate-500");

    fireEvent.dragLeave(text, { dataTransfer: dataTransfer([pdf]) });
    expect(
      screen.getByText("Drag files here or click to browse"),
    ).toBeInTheDocument();
  });

  it("ignores drops without files, and drops and clicks while disabled", () => {
    const { field, input, onFilesSelected, rerender } = renderField();
    fireEvent.drop(field, { dataTransfer: dataTransfer([]) });
    expect(onFilesSelected).not.toHaveBeenCalled();

    rerender(<FileDragField onFilesSelected={onFilesSelected} disabled />);
    const click = vi.spyOn(input, "click");
    fireEvent.drop(field, { dataTransfer: dataTransfer([pdf]) });
    fireEvent.click(field);
    expect(onFilesSelected).not.toHaveBeenCalled();
    expect(click).not.toHaveBeenCalled();
    expect(field).toHaveClass("opacity-50");
  });

  it("opens the chooser on click", () => {
    const { field, input } = renderField({ accept: ".pdf", multiple: true });
    const click = vi.spyOn(input, "click");
    fireEvent.click(field);
    expect(click).toHaveBeenCalledTimes(1);
    expect(input).toHaveAttribute("accept", ".pdf");
    expect(input.multiple).toBe(true);
  });

  it("shows the chosen files as badges with a green border", () => {
    const { field } = renderField({ files: [pdf, txt] });
    expect(screen.getByText("cv.pdf")).toBeInTheDocument();
    expect(screen.getByText("notes.txt")).toBeInTheDocument();
    expect(field).toHaveClass("border-green-500");
  });
});
