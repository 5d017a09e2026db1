import { pathToFileURL } from "node:url";
import {
  HttpError,
  json,
  startFakeServer,
  type FakeRequest,
  type FakeResponse,
  type FakeServer,
} from "./http";
import { makeTestCertificate } from "./tls";

// The code-execution service on 127.0.0.1: GET /languages and POST /submissions, strict
// about the key and host headers, the query and its order and the body's keys in order.
// It never runs code: each submission is answered with a canned, base64-encoded result,
// chosen by the test (in process, or POST /__control/next-outcomes {"outcomes": [...]}),
// or held until the test releases it. The language list can be made to answer wrongly.

export type SubmissionOutcome =
  /** stdout "ran <n> bytes: <first line of the source>\n", no stderr. */
  | "stdout"
  /** stdout and stderr. */
  | "both"
  /** Only stderr, stdout null. */
  | "stderr"
  /** stdout that is not base64. */
  | "invalid-base64"
  /** A 500 answer. */
  | "error500"
  /** An HTML page with status 200, as a captive portal or a proxy sends. */
  | "html200"
  /** The JSON body null. */
  | "null"
  /** A submission without its status. */
  | "no-status"
  /** stdout a number, not text. */
  | "wrong-type"
  /** No answer until `release` gives one. */
  | "held"
  /** No answer at all until the fake is closed. */
  | "hang";

export type LanguagesAnswer =
  /** The languages (the default). */
  | "list"
  /** An HTML page with status 200. */
  | "html200"
  /** The JSON body null. */
  | "null"
  /** A 500 answer. */
  | "error500"
  /** The languages with one row that lacks its name. */
  | "nameless-row";

export interface CodeExecutionOptions {
  tls: { certPem: string; keyPem: string };
  /** The key the page must send in x-rapidapi-key (a fixture, not a secret). */
  key?: string;
  port?: number;
  languages?: Array<{ id: number; name: string }>;
}

export interface CodeExecutionFake {
  url: string;
  key: string;
  server: FakeServer;
  /** Queues the outcomes of the next submissions; afterwards "stdout" again. */
  nextOutcomes(outcomes: SubmissionOutcome[]): void;
  /** Answers the oldest held submission as `outcome` (default "stdout"). */
  release(outcome?: SubmissionOutcome): void;
  /** How many submissions are held. */
  held(): number;
  /** How GET /languages answers from now on. */
  answerLanguages(answer: LanguagesAnswer): void;
  /**
   * Between tests: forgets the submissions received, drops queued outcomes, fails held
   * runs and lists the languages again. Violations are kept.
   */
  reset(): void;
  /** The decoded submissions received, in order. */
  submissions(): Array<{ languageId: number; sourceCode: string }>;
  /** Every way in which the page broke the protocol, in words. */
  violations(): string[];
  close(): Promise<void>;
}

export const DEFAULT_LANGUAGES = [
  { id: 45, name: "Assembly (NASM 2.14.02)" },
  { id: 62, name: "Java (OpenJDK 13.0.1)" },
  { id: 91, name: "Java (JDK 17.0.6)" },
  { id: 63, name: "JavaScript (Node.js 12.14.0)" },
  { id: 93, name: "JavaScript (Node.js 18.15.0)" },
  { id: 71, name: "Python (3.8.1)" },
  { id: 92, name: "Python (3.11.2)" },
  { id: 74, name: "TypeScript (3.7.4)" },
];

const OUTCOMES: readonly SubmissionOutcome[] = [
  "stdout",
  "both",
  "stderr",
  "invalid-base64",
  "error500",
  "html200",
  "null",
  "no-status",
  "wrong-type",
  "held",
  "hang",
];
const LANGUAGES_ANSWERS: readonly LanguagesAnswer[] = [
  "list",
  "html200",
  "null",
  "error500",
  "nameless-row",
];

const HTML_PAGE: FakeResponse = {
  status: 200,
  headers: { "Content-Type": "text/html" },
  body: "<!doctype html><html><body>Sign in to the network</body></html>",
};
/** The JSON text null (a null body would be sent as nothing). */
const NULL_BODY: FakeResponse = {
  status: 200,
  headers: { "Content-Type": "application/json" },
  body: "null",
};

/** The outcomes that are answered at once. */
type AnswerableOutcome = Exclude<SubmissionOutcome, "held" | "hang">;

const b64 = (text: string) => Buffer.from(text, "utf8").toString("base64");

function strictBase64(text: unknown): string | null {
  if (typeof text !== "string" || !/^[A-Za-z0-9+/]*={0,2}$/.test(text))
    return null;
  if (text.length % 4 !== 0) return null;
  return Buffer.from(text, "base64").toString("utf8");
}

/** The canned answer to submission number `count` of `sourceCode`. */
function submissionAnswer(
  outcome: AnswerableOutcome,
  body: Record<string, unknown>,
  sourceCode: string,
  count: number,
): FakeResponse {
  const firstLine = sourceCode.split("\n")[0];
  const common = {
    source_code: body.source_code,
    stdin: b64(""),
    language_id: body.language_id,
    compile_output: null,
    message: null,
    time: "0.012",
    memory: 3072,
    token: `submission-${count}`,
  };
  const accepted = { id: 3, description: "Accepted" };
  switch (outcome) {
    case "stdout":
      return json({
        ...common,
        stdout: b64(`ran ${sourceCode.length} bytes: ${firstLine}\n`),
        stderr: null,
        status: accepted,
      });
    case "both":
      return json({
        ...common,
        stdout: b64("to standard output\n"),
        stderr: b64("to standard error\n"),
        status: accepted,
      });
    case "stderr":
      return json({
        ...common,
        stdout: null,
        stderr: b64(`Error: ${firstLine}\n`),
        status: { id: 11, description: "Runtime Error (NZEC)" },
      });
    case "invalid-base64":
      return json({
        ...common,
        stdout: "this is %% not base64",
        stderr: null,
        status: accepted,
      });
    case "no-status":
      return json({ ...common, stdout: b64("no status\n"), stderr: null });
    case "wrong-type":
      return json({ ...common, stdout: 42, stderr: null, status: accepted });
    case "error500":
      return json({ error: "Something went wrong" }, 500);
    case "html200":
      return HTML_PAGE;
    case "null":
      return NULL_BODY;
  }
}

export async function startCodeExecution(
  options: CodeExecutionOptions,
): Promise<CodeExecutionFake> {
  const key = options.key ?? "code-execution-test-key";
  const languages = options.languages ?? DEFAULT_LANGUAGES;
  const server = await startFakeServer({
    tls: options.tls,
    port: options.port,
  });
  const queue: SubmissionOutcome[] = [];
  const received: Array<{ languageId: number; sourceCode: string }> = [];
  const problems: string[] = [];
  const hanging = new Set<() => void>();
  const heldRuns: Array<(outcome: AnswerableOutcome) => void> = [];
  let languagesAnswer: LanguagesAnswer = "list";

  const violation = (text: string): never => {
    problems.push(text);
    throw new HttpError(400, text);
  };

  const checkHeaders = (request: FakeRequest) => {
    // The key itself is never noted: only whether it matched.
    const keyOk = request.headers["x-rapidapi-key"] === key;
    request.note({ keyOk });
    if (!keyOk) {
      problems.push(`${request.path}: wrong or missing x-rapidapi-key`);
      throw new HttpError(403, "Invalid API key.");
    }
    if (request.headers["x-rapidapi-host"] !== "127.0.0.1")
      violation(
        `${request.path}: x-rapidapi-host is not the service's host name`,
      );
    if (request.headers["content-type"] !== "application/json")
      violation(`${request.path}: Content-Type is not application/json`);
  };

  server.route("GET", "/languages", (request) => {
    checkHeaders(request);
    switch (languagesAnswer) {
      case "list":
        return json(languages);
      case "html200":
        return HTML_PAGE;
      case "null":
        return NULL_BODY;
      case "error500":
        return json({ error: "Something went wrong" }, 500);
      case "nameless-row":
        return json([{ id: 1000 }, ...languages]);
    }
  });

  server.route("POST", "/submissions", async (request) => {
    checkHeaders(request);
    const query = [...request.query.entries()]
      .map(([name, value]) => `${name}=${value}`)
      .join("&");
    if (query !== "base64_encoded=true&wait=true&fields=*")
      violation(`/submissions: query is "${query}"`);
    const body = request.json() as Record<string, unknown>;
    const keys = Object.keys(body ?? {});
    if (keys.join(",") !== "language_id,source_code,stdin")
      violation(`/submissions: body keys are ${keys.join(",")}`);
    if (!languages.some((language) => language.id === body.language_id))
      violation(
        `/submissions: unknown language_id ${String(body.language_id)}`,
      );
    const sourceCode = strictBase64(body.source_code);
    if (sourceCode === null)
      violation("/submissions: source_code is not base64");
    if (body.stdin !== "") violation("/submissions: stdin is not empty");
    const languageId = body.language_id as number;
    received.push({ languageId, sourceCode: sourceCode! });
    request.note({ languageId, bytes: sourceCode!.length });

    const outcome = queue.shift() ?? "stdout";
    const count = received.length;
    if (outcome === "held")
      return new Promise<FakeResponse>((resolve) =>
        heldRuns.push((released) =>
          resolve(submissionAnswer(released, body, sourceCode!, count)),
        ),
      );
    if (outcome === "hang")
      return new Promise<FakeResponse>((resolve) =>
        hanging.add(() => resolve(json({ error: "closed" }, 503))),
      );
    return submissionAnswer(outcome, body, sourceCode!, count);
  });

  server.control("next-outcomes", (body) => {
    const outcomes = (body as { outcomes?: unknown }).outcomes;
    if (
      !Array.isArray(outcomes) ||
      !outcomes.every((o) => OUTCOMES.includes(o as SubmissionOutcome))
    )
      throw new HttpError(
        400,
        `outcomes must be a list of ${OUTCOMES.join(", ")}`,
      );
    queue.push(...(outcomes as SubmissionOutcome[]));
  });
  const release = (outcome: SubmissionOutcome = "stdout") => {
    if (outcome === "held" || outcome === "hang")
      throw new HttpError(400, `a held submission cannot be ${outcome}`);
    const oldest = heldRuns.shift();
    if (!oldest) throw new HttpError(409, "no submission is held");
    oldest(outcome);
  };
  const answerLanguages = (answer: LanguagesAnswer) => {
    languagesAnswer = answer;
  };
  server.control("release", (body) => {
    const outcome = (body as { outcome?: unknown }).outcome ?? "stdout";
    if (!OUTCOMES.includes(outcome as SubmissionOutcome))
      throw new HttpError(400, `outcome must be one of ${OUTCOMES.join(", ")}`);
    release(outcome as SubmissionOutcome);
  });
  server.control("languages-answer", (body) => {
    const answer = (body as { answer?: unknown }).answer;
    if (!LANGUAGES_ANSWERS.includes(answer as LanguagesAnswer))
      throw new HttpError(
        400,
        `answer must be one of ${LANGUAGES_ANSWERS.join(", ")}`,
      );
    answerLanguages(answer as LanguagesAnswer);
  });
  server.control("submissions", () => ({ submissions: [...received] }));
  server.control("violations", () => ({ violations: [...problems] }));

  return {
    url: server.url,
    key,
    server,
    nextOutcomes: (outcomes) => queue.push(...outcomes),
    release,
    held: () => heldRuns.length,
    answerLanguages,
    reset: () => {
      received.length = 0;
      queue.length = 0;
      while (heldRuns.length > 0) release("error500");
      answerLanguages("list");
    },
    submissions: () => [...received],
    violations: () => [...problems],
    close: async () => {
      for (const hung of hanging) hung();
      hanging.clear();
      while (heldRuns.length > 0) release("error500");
      await server.close();
    },
  };
}

async function main() {
  const certificate = await makeTestCertificate();
  const fake = await startCodeExecution({ tls: certificate });
  const stop = () =>
    void fake
      .close()
      .then(() => certificate.dispose())
      .finally(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  process.stdout.write(
    `${JSON.stringify({ url: fake.url, key: fake.key, certFile: certificate.certFile })}\n`,
  );
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href)
  main().catch((error: unknown) => {
    console.error("code-execution fake failed to start:", error);
    process.exit(1);
  });
