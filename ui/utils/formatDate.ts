import dayjs from "dayjs";

/** A date as the services send it: text, milliseconds, or nothing. */
export type DateInput = string | number | Date | null | undefined;

/**
 * `value` in the local time zone as `format` says, or undefined when it is missing or
 * unreadable: the caller then shows nothing (dayjs would read a missing date as now).
 */
export function formatDate(
  value: DateInput,
  format: string,
): string | undefined {
  if (value === null || value === undefined || value === "") return undefined;
  const date = dayjs(value);
  return date.isValid() ? date.format(format) : undefined;
}

/** `value` in milliseconds since the Unix epoch, or undefined as for `formatDate`. */
export function epochMillis(value: DateInput): number | undefined {
  if (value === null || value === undefined || value === "") return undefined;
  const date = dayjs(value);
  return date.isValid() ? date.valueOf() : undefined;
}
