import { z } from "zod";

// Field shapes that several services' answers share. Each turns what a service may
// send for "nothing" (null or a missing key) into undefined, so the page knows one.

/** A text the page can do without: absent or null is undefined. */
export const optionalText = z
  .string()
  .nullish()
  .transform((value) => value ?? undefined);

/** Text or a number the page can do without, kept as sent: absent or null is undefined. */
export const optionalTextOrNumber = z
  .union([z.string(), z.number()])
  .nullish()
  .transform((value) => value ?? undefined);

/** A date as text or milliseconds; whether it is readable is the view's business. */
export const optionalDate = optionalTextOrNumber;

/** An id that some services send as a number: always text for the page. */
export const idText = z
  .union([z.string().min(1), z.number()])
  .transform((value) => String(value));
