import { useState, type ComponentProps, type MouseEvent } from "react";
import type { ExtraProps } from "react-markdown";
import { openUrl } from "@/shell";
import { alertText } from "@/utils/alertText";

// Addresses the system's default handler may be given: web pages, mail and telephone.
const OUTSIDE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

/** Whether `href` is a complete address of something outside the app. */
export function isOutsideAddress(href: string): boolean {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return false; // relative: it would resolve to the app's own address
  }
  if (!OUTSIDE_SCHEMES.has(url.protocol)) return false;
  return (
    url.protocol === "mailto:" || url.protocol === "tel:" || url.host !== ""
  );
}

/**
 * A link inside an answer. It never navigates the page's own window, which would end a
 * live session: a complete outside address opens in the system's handler, anything
 * else (a path, a fragment) does nothing.
 */
export function AnswerLink(props: ComponentProps<"a"> & ExtraProps) {
  const { href } = props;
  const [failure, setFailure] = useState<unknown>(null);
  const anchor = { ...props };
  delete anchor.node; // the markdown tree's node, not an attribute
  const follow = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    setFailure(null);
    if (href && isOutsideAddress(href)) openUrl(href).catch(setFailure);
  };
  return (
    <>
      <a {...anchor} onClick={follow} />
      {failure !== null && (
        // Inline, as the link may stand inside a paragraph.
        <span role="alert" className="ml-1 text-sm text-red-200">
          {alertText(failure, "The link could not be opened.")}
        </span>
      )}
    </>
  );
}
