// Base64 (standard alphabet, with padding) of a text's UTF-8 bytes, and back.

const ALPHABET = /^[A-Za-z0-9+/]*$/;

/** Standard base64 of the text's UTF-8 bytes. */
export function encodeBase64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  // In slices: String.fromCharCode takes its bytes as arguments.
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function invalid(reason: string): Error {
  return new Error(`Invalid Base64 string: ${reason}`);
}

/**
 * The text whose UTF-8 bytes the base64 stands for. Line breaks and spaces between the
 * groups are allowed (services wrap long base64 lines); anything else outside the
 * alphabet, a wrong length or misplaced padding fails with "Invalid Base64 string: "
 * and the reason. Bytes that are not UTF-8 become replacement characters.
 */
export function decodeBase64(encoded: string): string {
  const compact = encoded.replace(/[ \t\r\n]/g, "");
  const body = compact.replace(/={1,2}$/, "");
  if (!ALPHABET.test(body)) {
    const index = [...body].findIndex((c) => !/[A-Za-z0-9+/]/.test(c));
    throw invalid(`unexpected character "${body[index]}" at ${index}`);
  }
  if (compact.length % 4 !== 0) {
    throw invalid(`length ${compact.length} is not a multiple of 4`);
  }
  if (body.length % 4 === 1) {
    throw invalid("too few characters in the last group");
  }
  const binary = atob(compact);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}
