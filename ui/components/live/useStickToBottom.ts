import { useEffect, useRef, useState, type UIEvent } from "react";

const FOLLOW_DISTANCE_PX = 50;

/**
 * Keeps a scrolling list at its end while the user stays within 50 px of it; a user who
 * scrolled further up is left where they are. Only a scroll upwards stops the following:
 * a smooth scroll to the end fires scroll events on its way down, and an answer that
 * grows meanwhile leaves those far from the new end.
 *
 * The scroll waits for the next display frame, and one serves every change before it: a
 * scroll lays the list out at once, and a peer that sends hundreds of small frames a
 * second would otherwise have the page lay out a long answer for each of them.
 */
export function useStickToBottom(latest: unknown) {
  const end = useRef<HTMLDivElement>(null);
  const lastTop = useRef(0);
  const [follow, setFollow] = useState(true);
  const pending = useRef<number | null>(null);

  function onScroll(event: UIEvent<HTMLElement>) {
    const list = event.currentTarget;
    const top = list.scrollTop;
    const nearEnd =
      list.scrollHeight - top - list.clientHeight < FOLLOW_DISTANCE_PX;
    if (nearEnd) setFollow(true);
    else if (top < lastTop.current) setFollow(false);
    lastTop.current = top;
  }

  useEffect(() => {
    if (!follow || pending.current !== null) return;
    pending.current = requestAnimationFrame(() => {
      pending.current = null;
      end.current?.scrollIntoView?.({ behavior: "smooth" });
    });
  }, [latest, follow]);

  // A frame still due when following stops, or the list goes, scrolls nothing.
  useEffect(() => {
    const cancel = () => {
      if (pending.current !== null) cancelAnimationFrame(pending.current);
      pending.current = null;
    };
    if (!follow) cancel();
    return cancel;
  }, [follow]);

  return { end, onScroll };
}
