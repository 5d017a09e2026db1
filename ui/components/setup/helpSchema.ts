import { z } from "zod";
import { fileListSchema } from "@/components/setup/intervieweeSchema";

export const helpSchema = z.object({
  file: fileListSchema.optional(),
  fileType: z.string().optional(),
  useCaseDescription: z.string().optional(),
  additionalContext: z.string().optional(),
  userId: z.string().optional(),
});

export type HelpFormValues = z.infer<typeof helpSchema>;
