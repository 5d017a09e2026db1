import { pathToFileURL } from "node:url";
import { startAiService, type AiServiceFake } from "./aiService";
import { startBackend, type Backend, type Workspace } from "./backend";
import { startCodeExecution, type CodeExecutionFake } from "./codeExecution";
import { startIdentityProvider, type IdentityProvider } from "./identity";
import { makeTestCertificate, type TestCertificate } from "./tls";

// Starts every fake service of the page on 127.0.0.1 (free ports) with one throw-away
// certificate. Run as a program (tsx e2e/fakes/start.ts) it prints ONE JSON line that
// describes them and runs until SIGTERM or SIGINT; Playwright calls startAllFakes().

export interface SeededUser {
  email: string;
  /** A fixture of the fake pool, not a secret. */
  password: string;
  sub: string;
  userId: string;
  firstName: string;
  lastName: string;
  createdAt: string;
  workspaces: Workspace[];
  phone?: string;
  smsCode?: string;
}

export const seededUsers: SeededUser[] = [
  {
    email: "ada@example.test",
    password: "Analytical-1843",
    sub: "8d3f0a52-6c1e-4b7a-9f21-0a1b2c3d4e01",
    userId: "1001",
    firstName: "Ada",
    lastName: "Lovelace",
    createdAt: "2025-03-14T09:26:53.000Z",
    workspaces: [{ id: 41 }, { id: 42 }],
  },
  {
    email: "grace@example.test",
    password: "Compiler-1952",
    sub: "8d3f0a52-6c1e-4b7a-9f21-0a1b2c3d4e02",
    userId: "1002",
    firstName: "Grace",
    lastName: "Hopper",
    createdAt: "2025-06-01T12:00:00.000Z",
    workspaces: [{ id: 51 }],
    phone: "+15550101952",
    smsCode: "195212",
  },
  {
    email: "alan@example.test",
    password: "Machine-1936",
    sub: "8d3f0a52-6c1e-4b7a-9f21-0a1b2c3d4e03",
    userId: "1003",
    firstName: "Alan",
    lastName: "Turing",
    createdAt: "2025-09-23T08:00:00.000Z",
    workspaces: [],
  },
];

export interface FakesInfo {
  identity: string;
  /** The identity library's endpoint (USER_POOL_ENDPOINT). */
  identityEndpoint: string;
  accountApi: string;
  mainApi: string;
  interviewService: string;
  helpService: string;
  codeExecution: string;
  certFile: string;
  /** For Chromium's --ignore-certificate-errors-spki-list. */
  certSpki: string;
  userPoolId: string;
  userPoolClientId: string;
  supportEmail: string;
  users: SeededUser[];
  /** The program's environment for these fakes: page settings and the test certificate. */
  env: Record<string, string>;
}

export interface RunningFakes {
  info: FakesInfo;
  certificate: TestCertificate;
  identity: IdentityProvider;
  backend: Backend;
  interview: AiServiceFake;
  help: AiServiceFake;
  codeExecution: CodeExecutionFake;
  close(): Promise<void>;
}

const supportEmail = "support@example.test";

export async function startAllFakes(): Promise<RunningFakes> {
  const certificate = await makeTestCertificate();
  const tls = certificate;
  const closers: Array<() => Promise<void>> = [() => certificate.dispose()];
  const close = async () => {
    for (const closer of closers.splice(0).reverse()) await closer();
  };
  try {
    const identity = await startIdentityProvider({ tls, users: seededUsers });
    closers.push(identity.close);
    const backend = await startBackend({ tls, users: seededUsers });
    closers.push(backend.close);
    const interview = await startAiService({ role: "interview", tls });
    closers.push(interview.close);
    const help = await startAiService({ role: "help", tls });
    closers.push(help.close);
    const codeExecution = await startCodeExecution({ tls });
    closers.push(codeExecution.close);

    const env: Record<string, string> = {
      USER_POOL_ID: identity.userPoolId,
      USER_POOL_CLIENT_ID: identity.clientId,
      USER_POOL_ENDPOINT: identity.endpoint,
      ACCOUNT_API_URL: backend.accountApi.url,
      MAIN_API_URL: backend.mainApi.url,
      INTERVIEW_SERVICE_URL: interview.url,
      HELP_SERVICE_URL: help.url,
      CODE_EXECUTION_URL: codeExecution.url,
      CODE_EXECUTION_KEY: codeExecution.key,
      SUPPORT_EMAIL: supportEmail,
      TAVIK_TEST_TLS_CERT: certificate.certFile,
    };
    return {
      info: {
        identity: identity.url,
        identityEndpoint: identity.endpoint,
        accountApi: backend.accountApi.url,
        mainApi: backend.mainApi.url,
        interviewService: interview.url,
        helpService: help.url,
        codeExecution: codeExecution.url,
        certFile: certificate.certFile,
        certSpki: certificate.spkiSha256,
        userPoolId: identity.userPoolId,
        userPoolClientId: identity.clientId,
        supportEmail,
        users: seededUsers,
        env,
      },
      certificate,
      identity,
      backend,
      interview,
      help,
      codeExecution,
      close,
    };
  } catch (error) {
    await close();
    throw error;
  }
}

async function main() {
  const fakes = await startAllFakes();
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    void fakes.close().finally(() => process.exit(0));
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  process.stdout.write(`${JSON.stringify(fakes.info)}\n`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href)
  main().catch((error: unknown) => {
    console.error("fakes failed to start:", error);
    process.exit(1);
  });
