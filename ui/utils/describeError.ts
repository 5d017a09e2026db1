interface HttpFailure {
  message?: unknown;
  response?: { status?: unknown };
  config?: { method?: unknown; baseURL?: unknown; url?: unknown };
}

function requestUrl(config: HttpFailure["config"]): string | undefined {
  if (!config || typeof config.url !== "string") return undefined;
  if (/^https?:\/\//i.test(config.url)) return config.url;
  const base = typeof config.baseURL === "string" ? config.baseURL : "";
  return base.replace(/\/+$/, "") + "/" + config.url.replace(/^\/+/, "");
}

/**
 * A failure as one safe line: its message and, for an HTTP failure, the status, method
 * and address. HTTP errors carry the request's headers (the `Authorization` token
 * among them), so they are never logged whole; this is what is logged instead.
 */
export function describeError(error: unknown): string {
  if (typeof error === "string") return error;
  if (!error || typeof error !== "object") return String(error);
  const failure = error as HttpFailure;
  const message =
    typeof failure.message === "string" && failure.message !== ""
      ? failure.message
      : safeJson(error);
  const url = requestUrl(failure.config);
  if (!url) return message;
  const method =
    typeof failure.config?.method === "string"
      ? failure.config.method.toUpperCase()
      : "GET";
  const status = failure.response?.status ?? "no answer";
  return `${message} (${status}, ${method} ${url})`;
}

function safeJson(value: unknown): string {
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
