import { useEffect, useRef, useState, type UIEvent } from "react";

const FOLLOW_DISTANCE_PX = 50;

/**
 * Keeps a scrolling list at its end while the user stays within 50 px of it; a user who
 * scrolled further up is left where they are.
 */
export function useStickToBottom(latest: unknown) {
  const end = useRef<HTMLDivElement>(null);
  const [follow, setFollow] = useState(true);

  function onScroll(event: UIEvent<HTMLElement>) {
    const list = event.currentTarget;
    setFollow(
      list.scrollHeight - list.scrollTop - list.clientHeight <
        FOLLOW_DISTANCE_PX,
    );
  }

  useEffect(() => {
    if (follow) end.current?.scrollIntoView?.({ behavior: "smooth" });
  }, [latest, follow]);

  return { end, onScroll };
}
