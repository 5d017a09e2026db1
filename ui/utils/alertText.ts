const MAX_LENGTH = 200;

function serviceMessage(error: object): string | undefined {
  // An HTTP failure carries the service's own words in its answer body, when it gave any.
  const data = (error as { response?: { data?: unknown } }).response?.data;
  if (
    typeof data === "string" &&
    data.trim() !== "" &&
    !data.trim().startsWith("<")
  ) {
    return data;
  }
  if (data && typeof data === "object") {
    for (const key of ["message", "error", "detail"]) {
      const value = (data as Record<string, unknown>)[key];
      if (typeof value === "string" && value.trim() !== "") return value;
    }
  }
  return undefined;
}

/**
 * One short sentence for the user from a failure: the service's message when it gave
 * one, else the error's own message, else the fallback. Never the request's headers or
 * address: those may carry a token.
 */
export function alertText(
  error: unknown,
  fallback = "Something went wrong. Please try again.",
): string {
  let text: string | undefined;
  if (typeof error === "string") text = error;
  else if (error && typeof error === "object") {
    text =
      serviceMessage(error) ??
      (typeof (error as { message?: unknown }).message === "string"
        ? ((error as { message: string }).message as string)
        : undefined);
  }
  text = text?.replace(/\s+/g, " ").trim();
  if (!text) return fallback;
  return text.length > MAX_LENGTH ? `${text.slice(0, MAX_LENGTH - 1)}…` : text;
}
