import { useMutation } from "@tanstack/react-query";
import { useInterviewClient } from "@/hooks/api/clients";
import type { IntervieweeRecord } from "@/stores/interviewee.store";
import { buildIntervieweeFormData } from "./sessionForms";
import {
  MULTIPART_HEADERS,
  sessionDetailsQuery,
  sessionListQuery,
} from "./sessionQueries";
import { checkedAnswer } from "@/utils/checkedAnswer";
import {
  initSessionAnswerSchema,
  type AiServiceName,
  type InitSessionAnswer,
} from "./sessionTypes";

const SERVICE: AiServiceName = "The interview service";

/** The interview service's session operations: create, list a page, read one. */
export function useInterviewee() {
  const { api } = useInterviewClient();

  const initIntervieweeSession = useMutation({
    retry: false,
    mutationFn: async (
      record: IntervieweeRecord,
    ): Promise<InitSessionAnswer> => {
      const resumeFile = record.resumeFile[0];
      if (!resumeFile) throw new Error("No CV file was chosen.");
      const body = buildIntervieweeFormData({
        resumeFile,
        resumeFileType: record.resumeFileType ?? "",
        jobTitle: record.jobTitle,
        userId: record.userId,
      });
      const { data } = await api.post<unknown>("/init_server", body, {
        headers: MULTIPART_HEADERS,
      });
      return checkedAnswer(initSessionAnswerSchema, data, SERVICE);
    },
  });

  return {
    initIntervieweeSession,
    intervieweeSessionsQuery: (skip: number, limit: number) =>
      sessionListQuery(
        api,
        SERVICE,
        "interviewee-history",
        skip,
        limit,
        "interviewee",
      ),
    intervieweeDetailsQuery: (sessionId: string, enabled = true) =>
      sessionDetailsQuery(
        api,
        SERVICE,
        "interviewee-details",
        sessionId,
        enabled,
      ),
  };
}
