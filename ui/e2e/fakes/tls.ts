import { execFile } from "node:child_process";
import { createHash, X509Certificate } from "node:crypto";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

// A throw-away certificate for the fakes on 127.0.0.1. It is its own issuer and no
// authority (CA:FALSE): clients trust exactly this certificate, never what it might sign.

export interface TestCertificate {
  certPem: string;
  keyPem: string;
  certFile: string;
  keyFile: string;
  /** base64 SHA-256 of the public key, for Chromium's --ignore-certificate-errors-spki-list. */
  spkiSha256: string;
  /** Removes the temp folder with the files. */
  dispose(): Promise<void>;
}

const run = promisify(execFile);

const opensslConfig = `[req]
distinguished_name = dn
x509_extensions = leaf
prompt = no
[dn]
CN = 127.0.0.1
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
`;

export async function makeTestCertificate(): Promise<TestCertificate> {
  const dir = await mkdtemp(join(tmpdir(), "tavik-fake-tls-"));
  const configFile = join(dir, "openssl.cnf");
  const certFile = join(dir, "cert.pem");
  const keyFile = join(dir, "key.pem");
  try {
    await writeFile(configFile, opensslConfig);
    // P-256 keeps start-up fast; WebKit (GnuTLS), Chromium and Node all accept it.
    await run("openssl", [
      "req",
      "-x509",
      "-config",
      configFile,
      "-newkey",
      "ec",
      "-pkeyopt",
      "ec_paramgen_curve:prime256v1",
      "-nodes",
      "-days",
      "2",
      "-keyout",
      keyFile,
      "-out",
      certFile,
    ]);
    const [certPem, keyPem] = await Promise.all([
      readFile(certFile, "utf8"),
      readFile(keyFile, "utf8"),
    ]);
    const spki = new X509Certificate(certPem).publicKey.export({
      type: "spki",
      format: "der",
    });
    return {
      certPem,
      keyPem,
      certFile,
      keyFile,
      spkiSha256: createHash("sha256").update(spki).digest("base64"),
      dispose: () => rm(dir, { recursive: true, force: true }),
    };
  } catch (error) {
    await rm(dir, { recursive: true, force: true });
    throw error;
  }
}
