import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ChangeEvent,
  type ComponentProps,
  type DragEvent,
  type ReactNode,
  type Ref,
} from "react";
import { HiArrowUpTray } from "react-icons/hi2";
import { mergeClasses } from "@/utils/mergeClasses";

export interface FileDragFieldProps extends Omit<
  ComponentProps<"input">,
  "type" | "children" | "className" | "ref"
> {
  onFilesSelected?: (files: File[]) => void;
  accept?: string;
  multiple?: boolean;
  disabled?: boolean;
  className?: string;
  children?: ReactNode;
  files?: File[];
  ref?: Ref<HTMLInputElement>;
}

/** ".pdf, .doc, .md " -> "PDF, DOC, MD " (the last piece keeps its trailing space). */
export function acceptHint(accept: string): string {
  return accept
    .split(",")
    .map((piece) => piece.split(".")[1] ?? "")
    .join(", ")
    .toUpperCase();
}

function toFileList(files: File[]): FileList | null {
  if (typeof DataTransfer === "undefined") return null;
  try {
    const transfer = new DataTransfer();
    for (const file of files) transfer.items.add(file);
    return transfer.files;
  } catch {
    return null;
  }
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === "function") ref(value);
  else if (ref) ref.current = value;
}

function stop(event: DragEvent) {
  event.preventDefault();
  event.stopPropagation();
}

/** A drop zone that also opens the file chooser; the ref reaches the hidden input. */
export function FileDragField({
  onFilesSelected,
  accept,
  multiple = false,
  disabled = false,
  className = "",
  children,
  files,
  ref,
  onChange,
  onClick,
  ...inputProps
}: FileDragFieldProps) {
  const [dragging, setDragging] = useState(false);
  const dragDepth = useRef(0);
  const inputRef = useRef<HTMLInputElement | null>(null);
  // Set while the field itself raises a change event on the input after a drop, so
  // that event does not hand the same files over a second time.
  const raisingChange = useRef(false);

  const setInputRef = useCallback(
    (element: HTMLInputElement | null) => {
      inputRef.current = element;
      assignRef(ref, element);
    },
    [ref],
  );

  useEffect(() => {
    const input = inputRef.current;
    if (!input || !files || files.length === 0) return;
    const list = toFileList(files);
    if (list) input.files = list;
  }, [files]);

  const hasFiles = (files?.length ?? 0) > 0;

  function handleChange(event: ChangeEvent<HTMLInputElement>) {
    onChange?.(event);
    if (raisingChange.current) return;
    const picked = event.target.files;
    if (picked && picked.length > 0) onFilesSelected?.(Array.from(picked));
  }

  function handleDragEnter(event: DragEvent<HTMLDivElement>) {
    stop(event);
    dragDepth.current += 1;
    if (event.dataTransfer && event.dataTransfer.items.length > 0)
      setDragging(true);
  }

  function handleDragLeave(event: DragEvent<HTMLDivElement>) {
    stop(event);
    const before = dragDepth.current;
    dragDepth.current = before - 1;
    if (before <= 1) setDragging(false);
  }

  function handleDrop(event: DragEvent<HTMLDivElement>) {
    stop(event);
    setDragging(false);
    dragDepth.current = 0;
    if (disabled) return;
    const dropped = event.dataTransfer?.files;
    if (!dropped || dropped.length === 0) return;
    const selected = Array.from(dropped);
    const input = inputRef.current;
    if (input) {
      try {
        input.files = dropped;
        raisingChange.current = true;
        input.dispatchEvent(new Event("change", { bubbles: true }));
      } catch {
        // An input that refuses the list still leaves the drop to onFilesSelected.
      } finally {
        raisingChange.current = false;
      }
    }
    onFilesSelected?.(selected);
  }

  function handleClick() {
    if (disabled) return;
    inputRef.current?.click();
  }

  return (
    <div
      role="button"
      aria-disabled={disabled}
      onClick={handleClick}
      onDragEnter={handleDragEnter}
      onDragLeave={handleDragLeave}
      onDragOver={stop}
      onDrop={handleDrop}
      className={mergeClasses(
        "flex flex-col items-center justify-center border-2 border-dashed border-white/20 rounded-lg p-8 text-center transition-all duration-200",
        dragging ? "border-slate-500" : "hover:border-white",
        disabled && "opacity-50",
        hasFiles && "border-green-500",
        className,
      )}
    >
      <input
        {...inputProps}
        ref={setInputRef}
        type="file"
        className="hidden"
        accept={accept}
        multiple={multiple}
        disabled={disabled}
        onChange={handleChange}
        onClick={(event) => {
          // The field itself opens the chooser; the input's own click must not reach it.
          event.stopPropagation();
          onClick?.(event);
        }}
      />
      {children ?? (
        <>
          <HiArrowUpTray className="size-14 text-gray-400" aria-hidden />
          <p className="text-lg font-medium text-slate-400">
            {dragging
              ? "Drop files here"
              : "Drag files here or click to browse"}
          </p>
          <p className="text-sm text-gray-500">
            {multiple ? "Select multiple files" : "Select a file"}
            {accept ? ` (${acceptHint(accept)})` : null}
          </p>
        </>
      )}
      {hasFiles ? (
        <div className="mt-3 flex flex-wrap justify-center gap-2">
          {files?.map((file, index) => (
            <span key={`${file.name}-${index}`} className="badge badge-success">
              {file.name}
            </span>
          ))}
        </div>
      ) : null}
    </div>
  );
}
