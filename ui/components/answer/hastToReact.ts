import type { Root } from "hast";
import { toJsxRuntime } from "hast-util-to-jsx-runtime";
import type { ReactElement } from "react";
import type { Components } from "react-markdown";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";
import { AnswerLink } from "./AnswerLink";

const components: Components = { a: AnswerLink };

/**
 * A finished element tree (see markdownToHast.ts) as React elements, drawn as
 * react-markdown draws it: its element mapping, links through AnswerLink.
 */
export function hastToReact(tree: Root): ReactElement {
  return toJsxRuntime(tree, {
    Fragment,
    components,
    ignoreInvalidStyle: true,
    jsx,
    jsxs,
    passKeys: true,
    passNode: true,
  });
}
