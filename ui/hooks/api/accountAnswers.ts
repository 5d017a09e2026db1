import { z } from "zod";
import {
  optionalDate,
  optionalText,
  optionalTextOrNumber,
} from "@/utils/answerFields";

// The answers of the account API and the main backend, as the page reads them. Keys
// the page does not read pass through the loose objects untouched.

export const ACCOUNT_SERVICE = "The account service";
export const USER_SERVICE = "The user service";

const accountSettingsSchema = z.looseObject({
  user_id: optionalTextOrNumber,
});
export type AccountSettings = z.infer<typeof accountSettingsSchema>;

/** GET /user-account/settings: the settings sit in `result`, when there are any. */
export const accountSettingsAnswerSchema = z.object({
  result: accountSettingsSchema.nullish(),
});

const workspaceSchema = z.looseObject({ id: z.number() });
export type Workspace = z.infer<typeof workspaceSchema>;

/** POST /login as the sign-in reads it: only the workspaces matter there. */
export const loginWorkspacesAnswerSchema = z.object({
  result: z
    .object({
      user_data: z.object({ workspaces: z.array(workspaceSchema).nullish() }),
    })
    .nullish(),
});

const userDetailsSchema = z.looseObject({
  first_name: optionalText,
  last_name: optionalText,
  email: optionalText,
  createdAt: optionalDate,
});
/** The signed-in user as the main backend's `/login` describes them. */
export type UserDetails = z.infer<typeof userDetailsSchema>;

/** POST /login as the profile reads it: a user it can show, or a failure. */
export const loginUserAnswerSchema = z.object({
  result: z.object({ user_data: userDetailsSchema }),
});

/** POST /user/check (version 3): whether an account with the address exists. */
export const emailCheckAnswerSchema = z.object({
  result: z
    .boolean()
    .nullish()
    .transform((value) => value ?? undefined),
  error: z.unknown().optional(),
  message: optionalText,
  exists: z.boolean().optional(),
});
// The empty address is answered by the page itself, with `exists` alone.
export type EmailCheckAnswer = Partial<z.infer<typeof emailCheckAnswerSchema>>;
