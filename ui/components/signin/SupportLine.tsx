import { useEffect, useState } from "react";
import { getPageSetting } from "@/config/pageSettings";

function readSupportEmail(): { address: string; problem?: string } {
  try {
    return { address: getPageSetting("SUPPORT_EMAIL") };
  } catch (error) {
    return { address: "", problem: (error as Error).message };
  }
}

/** "Need Help?" with a mail link to the support address. */
export function SupportLine() {
  const [{ address, problem }] = useState(readSupportEmail);
  useEffect(() => {
    if (problem) console.error(problem);
  }, [problem]);
  return (
    <p className="mt-4 text-center text-sm text-white/70">
      Need Help? Contact us at{" "}
      <a href={`mailto:${address}`} className="text-blue-400 hover:underline">
        {address}
      </a>
    </p>
  );
}
