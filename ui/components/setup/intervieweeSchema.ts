import { z } from "zod";

export const FILE_LIST_ERROR = "Must be a valid File object";

/** Under "Resume/CV" when "Continue" is pressed without a file. */
export const CV_REQUIRED = "Please choose your CV file.";

/** A list of files; an empty list passes. */
export const fileListSchema = z.array(
  z.instanceof(File, { error: FILE_LIST_ERROR }),
);

export const intervieweeSchema = z.object({
  interviewtype: z.enum(["live", "phone"]),
  jobTitle: z
    .string()
    .min(1, { error: "Job title is required and cannot be empty" }),
  companyName: z.string().optional(),
  resumeFile: fileListSchema,
  primaryCodingLang: z.string().optional(),
  resumeFileType: z.string().optional(),
  userId: z.string().optional(),
});
