// Globals that the identity provider's client libraries expect from a Node-like
// environment. Each is installed only where the web view lacks it.

type BufferLike = { from(text: string, encoding?: string): Uint8Array };

function bufferFrom(text: string, encoding?: string): Uint8Array {
  if (encoding === "base64") {
    const binary = atob(text);
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }
  return new TextEncoder().encode(text);
}

export function installCompatibilityGlobals(target: typeof globalThis): void {
  const scope = target as unknown as Record<string, unknown>;
  if (scope.global === undefined) scope.global = target;

  const proc = scope.process as { env?: unknown } | undefined;
  if (proc === undefined || proc === null) scope.process = { env: {} };
  else if (proc.env === undefined) proc.env = {};

  try {
    if (scope.Buffer === undefined) {
      const buffer: BufferLike = { from: bufferFrom };
      scope.Buffer = buffer;
    }
  } catch {
    // Some engines expose read-only globals; the page works without Buffer.
  }
}
