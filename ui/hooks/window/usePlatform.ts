import { useEffect, useState } from "react";
import { platform } from "@/shell";

/** The operating system the shell reports ("linux", "windows", "macos", ...), once known. */
export function usePlatform(): string | undefined {
  const [name, setName] = useState<string | undefined>(undefined);
  useEffect(() => {
    let live = true;
    Promise.resolve()
      .then(() => platform())
      .then((value) => {
        if (live) setName(value);
      })
      .catch((error: unknown) =>
        console.error("Failed to read the platform:", error),
      );
    return () => {
      live = false;
    };
  }, []);
  return name;
}
