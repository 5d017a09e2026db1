import {
  createHash,
  createHmac,
  randomBytes,
  timingSafeEqual,
} from "node:crypto";

// The server half of the user pool's SRP-6a sign-in, computed exactly as the page's
// identity library computes its half: the 3072-bit group with g = 2, k = H(N | g),
// u = H(A | B), x = H(salt | H(poolName username ":" password)), all over the library's
// "padded hex" byte strings, and the 16-byte HKDF key ("Caldera Derived Key") that signs
// the password claim.

const N = BigInt(
  "0x" +
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD1" +
    "29024E088A67CC74020BBEA63B139B22514A08798E3404DD" +
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245" +
    "E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED" +
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3D" +
    "C2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F" +
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D" +
    "670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B" +
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9" +
    "DE2BCBF6955817183995497CEA956AE515D2261898FA0510" +
    "15728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64" +
    "ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7" +
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6B" +
    "F12FFA06D98A0864D87602733EC86A64521F2B18177B200C" +
    "BBE117577A615D6C770988C0BAD946E208E24FA074E5AB31" +
    "43DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF",
);
const g = 2n;

/** Hex of a non-negative integer, even length, with "00" in front when the top bit is set. */
export function padHex(value: bigint): string {
  let hex = value.toString(16);
  if (hex.length % 2 !== 0) hex = `0${hex}`;
  return /^[89a-f]/i.test(hex) ? `00${hex}` : hex;
}

const sha256Hex = (data: string | Buffer) =>
  createHash("sha256").update(data).digest("hex");
const hexHash = (hex: string) => sha256Hex(Buffer.from(hex, "hex"));
const toBigInt = (hex: string) => BigInt(`0x${hex}`);

export function modPow(
  base: bigint,
  exponent: bigint,
  modulus: bigint,
): bigint {
  let result = 1n;
  let b = ((base % modulus) + modulus) % modulus;
  let e = exponent;
  while (e > 0n) {
    if (e & 1n) result = (result * b) % modulus;
    e >>= 1n;
    b = (b * b) % modulus;
  }
  return result;
}

const k = toBigInt(hexHash(padHex(N) + padHex(g)));

export interface PasswordVerifier {
  /** The salt as sent in the challenge (hex). */
  saltHex: string;
  verifier: bigint;
}

/** What the pool stores for a password instead of the password itself. */
export function makeVerifier(
  poolName: string,
  userIdForSrp: string,
  password: string,
): PasswordVerifier {
  const saltHex = randomBytes(16).toString("hex");
  const inner = sha256Hex(`${poolName}${userIdForSrp}:${password}`);
  const x = toBigInt(hexHash(padHex(toBigInt(saltHex)) + inner));
  return { saltHex, verifier: modPow(g, x, N) };
}

export interface ServerExchange {
  /** B, as sent in the challenge (hex). */
  serverPublicHex: string;
  /** The 16-byte key both sides derive; never leaves the server. */
  key: Buffer;
}

export class SrpError extends Error {}

/** Answers the client's A with B and derives the shared key. Throws SrpError for a bad A. */
export function serverExchange(
  clientPublicHex: string,
  { verifier }: PasswordVerifier,
): ServerExchange {
  if (!/^[0-9a-f]+$/i.test(clientPublicHex))
    throw new SrpError("SRP_A is not hex");
  const A = toBigInt(clientPublicHex);
  if (A % N === 0n) throw new SrpError("SRP_A mod N is zero");
  const b = toBigInt(randomBytes(32).toString("hex"));
  const B = (k * verifier + modPow(g, b, N)) % N;
  const u = toBigInt(hexHash(padHex(A) + padHex(B)));
  if (u === 0n) throw new SrpError("u is zero");
  const S = modPow((A * modPow(verifier, u, N)) % N, b, N);
  const prk = createHmac("sha256", Buffer.from(padHex(u), "hex"))
    .update(Buffer.from(padHex(S), "hex"))
    .digest();
  const key = createHmac("sha256", prk)
    .update(
      Buffer.concat([Buffer.from("Caldera Derived Key"), Buffer.from([1])]),
    )
    .digest()
    .subarray(0, 16);
  return { serverPublicHex: B.toString(16), key };
}

/** Checks PASSWORD_CLAIM_SIGNATURE: HMAC(key, poolName | username | secret block | timestamp). */
export function claimSignatureMatches(
  key: Buffer,
  poolName: string,
  userIdForSrp: string,
  secretBlockBase64: string,
  timestamp: string,
  signatureBase64: string,
): boolean {
  const expected = createHmac("sha256", key)
    .update(
      Buffer.concat([
        Buffer.from(poolName),
        Buffer.from(userIdForSrp),
        Buffer.from(secretBlockBase64, "base64"),
        Buffer.from(timestamp),
      ]),
    )
    .digest();
  const given = Buffer.from(signatureBase64, "base64");
  return given.length === expected.length && timingSafeEqual(given, expected);
}
