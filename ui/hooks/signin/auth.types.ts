import { z } from "zod";

// The e-mail message is set explicitly: the schema library's own default differs.
const email = z.email({ error: "Invalid input" });
const password = z
  .string()
  .min(6, "Password must be at least 6 characters long");

export const loginSchema = z.object({ email, password });

export const verificationSchema = z.object({
  email,
  password,
  digits: z.string().length(6, "Code must be 6 digits long"),
});

export type LoginValues = z.infer<typeof loginSchema>;
export type VerificationValues = z.infer<typeof verificationSchema>;
