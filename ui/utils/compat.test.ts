import { describe, expect, it } from "vitest";
import { installCompatibilityGlobals } from "@/utils/compat";

type Scope = Record<string, unknown>;

function install(scope: Scope) {
  installCompatibilityGlobals(scope as unknown as typeof globalThis);
  return scope;
}

describe("installCompatibilityGlobals", () => {
  it("adds global, process and Buffer where missing", () => {
    const scope = install({});
    expect(scope.global).toBe(scope);
    expect(scope.process).toEqual({ env: {} });
    expect(typeof (scope.Buffer as { from: unknown }).from).toBe("function");
  });

  it("keeps what the environment already has", () => {
    const process = { env: { KEEP: "1" }, version: "x" };
    const buffer = { from: () => new Uint8Array() };
    const scope = install({ global: "mine", process, Buffer: buffer });
    expect(scope.global).toBe("mine");
    expect(scope.process).toBe(process);
    expect(scope.Buffer).toBe(buffer);
  });

  it("adds only env to a process without it", () => {
    const process = { version: "x" };
    install({ process });
    expect(process).toEqual({ version: "x", env: {} });
  });

  it("ignores a Buffer that cannot be installed", () => {
    const scope = {};
    Object.defineProperty(scope, "Buffer", {
      get: () => undefined,
      set: () => {
        throw new Error("read-only");
      },
    });
    expect(() => install(scope)).not.toThrow();
  });

  it.each([
    ["héllo", undefined, [104, 195, 169, 108, 108, 111]],
    ["héllo", "utf8", [104, 195, 169, 108, 108, 111]],
    ["AP8=", "base64", [0, 255]],
    ["aGk=", "base64", [104, 105]],
    ["hi", "latin1", [104, 105]],
  ])("Buffer.from(%j, %j)", (text, encoding, bytes) => {
    const { Buffer } = install({}) as {
      Buffer: { from(t: string, e?: string): Uint8Array };
    };
    expect(Array.from(Buffer.from(text, encoding))).toEqual(bytes);
  });
});
