import type { ReactNode } from "react";

/** The round purple-to-pink badge beside a chat bubble. */
export function ChatAvatar({ children }: { children: ReactNode }) {
  return (
    <div className="chat-image avatar">
      <div className="flex size-10 items-center justify-center rounded-full bg-gradient-to-br from-purple-500 to-pink-500 text-white">
        {children}
      </div>
    </div>
  );
}
