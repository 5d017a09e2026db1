import type { ReactNode } from "react";

/** What a conversation list shows before its first line. */
export function EmptyConversation({ icon }: { icon: ReactNode }) {
  return (
    <div className="flex size-full flex-col items-center justify-center gap-2 text-purple-100/40">
      {icon}
      <p>You don&apos;t have any messages yet</p>
    </div>
  );
}
