import path from "node:path";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

// The boundary rule passes silently whatever it cannot resolve, so these cases check
// that it resolves the page's imports and bites where it should.
const eslint = new ESLint({ cwd: import.meta.dirname });

async function boundaryErrors(file: string, source: string): Promise<number> {
  const [result] = await eslint.lintText(`${source}\n`, {
    filePath: path.join(import.meta.dirname, file),
  });
  return result.messages.filter(
    (message) => message.ruleId === "import-x/no-restricted-paths",
  ).length;
}

// The first case loads the whole lint set-up, which takes seconds on a busy machine.
describe("import boundaries", { timeout: 30_000 }, () => {
  it.each([
    ["utils/probe.ts", "@/hooks/live/aiSocket.types", false],
    ["services/probe.ts", "@/stores/session.store", false],
    ["stores/probe.ts", "@/hooks/signin/signOut", false],
    ["hooks/signin/probe.ts", "@/hooks/api/clients", false],
    ["hooks/live/probe.ts", "@/hooks/code/codeEntry", false],
    ["components/form/probe.ts", "@/components/signin/AuthButton", false],
    ["components/live/probe.ts", "../code/CodePanel", false],
    ["components/home/probe.ts", "@/components/setup/IntervieweeForm", false],
    ["components/home/probe.ts", "@/hooks/setup/fileExtension", false],
    ["stores/probe.ts", "@/services/session.service", true],
    ["hooks/api/probe.ts", "@/hooks/signin/signOut", true],
    ["hooks/code/probe.ts", "@/hooks/live/aiSocket.types", true],
    ["components/live/probe.ts", "@/components/answer/AiMessage", true],
    ["components/home/probe.ts", "@/components/setup/texts", true],
    ["components/home/probe.ts", "@/hooks/sessions/sessionQueries", true],
    ["routes/probe.ts", "@/components/code/CodePanel", true],
  ])("%s importing %s: allowed %s", async (file, from, allowed) => {
    const errors = await boundaryErrors(file, `export * from "${from}";`);
    expect(errors).toBe(allowed ? 0 : 1);
  });
});
