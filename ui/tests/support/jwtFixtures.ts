// Unsigned JWT-shaped tokens for the page's expiry checks; nothing verifies them.
function base64Url(text: string): string {
  return Buffer.from(text, "utf8").toString("base64url");
}

export function makeJwt(claims: Record<string, unknown>): string {
  const header = base64Url(JSON.stringify({ alg: "none", typ: "JWT" }));
  return `${header}.${base64Url(JSON.stringify(claims))}.sig`;
}

export const nowSeconds = () => Math.floor(Date.now() / 1000);
