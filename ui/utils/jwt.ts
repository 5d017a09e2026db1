function decodeBase64Url(part: string): string {
  const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64.padEnd(
    base64.length + ((4 - (base64.length % 4)) % 4),
    "=",
  );
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/**
 * True when the token's `exp` has passed or the token cannot be read. The second named
 * by `exp` still counts as good: there is no safety margin unless one is asked for
 * (`marginSeconds`: also true when `exp` falls within that many seconds from now).
 */
export function isJwtExpired(token: string, marginSeconds = 0): boolean {
  try {
    const parts = token.split(".");
    if (parts.length !== 3) return true;
    const payload: unknown = JSON.parse(decodeBase64Url(parts[1]));
    if (!payload || typeof payload !== "object") return true;
    const exp = (payload as { exp?: unknown }).exp;
    if (typeof exp !== "number") return false;
    return exp < Math.floor(Date.now() / 1000) + marginSeconds;
  } catch {
    return true;
  }
}
