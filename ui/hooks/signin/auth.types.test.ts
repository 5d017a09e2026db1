import { describe, expect, it } from "vitest";
import { loginSchema, verificationSchema } from "@/hooks/signin/auth.types";

const firstMessage = (result: {
  success: boolean;
  error?: { issues: { message: string }[] };
}) => (result.success ? undefined : result.error?.issues[0]?.message);

describe("loginSchema", () => {
  it.each([
    [
      "a well-formed login",
      { email: "Ann@Example.com", password: "secret" },
      undefined,
    ],
    [
      "a malformed address",
      { email: "ann@", password: "secret" },
      "Invalid input",
    ],
    ["an empty address", { email: "", password: "secret" }, "Invalid input"],
    [
      "an empty password",
      { email: "a@b.io", password: "" },
      "Password must be at least 6 characters long",
    ],
    [
      "a 5-character password",
      { email: "a@b.io", password: "12345" },
      "Password must be at least 6 characters long",
    ],
  ])("%s", (_, values, message) => {
    expect(firstMessage(loginSchema.safeParse(values))).toBe(message);
  });
});

describe("verificationSchema", () => {
  const login = { email: "a@b.io", password: "secret" };
  it.each([
    ["six characters", "12a45b", undefined],
    ["five characters", "12345", "Code must be 6 digits long"],
    ["seven characters", "1234567", "Code must be 6 digits long"],
  ])("digits of %s", (_, digits, message) => {
    expect(
      firstMessage(verificationSchema.safeParse({ ...login, digits })),
    ).toBe(message);
  });

  it("also requires the login fields", () => {
    expect(
      verificationSchema.safeParse({
        digits: "123456",
        email: "",
        password: "",
      }).success,
    ).toBe(false);
  });
});
