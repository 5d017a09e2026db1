import { useMutation } from "@tanstack/react-query";
import { useInterviewClient } from "@/hooks/api/clients";
import type { IntervieweeRecord } from "@/stores/interviewee.store";
import { buildIntervieweeFormData } from "./sessionForms";
import {
  MULTIPART_HEADERS,
  sessionDetailsQuery,
  sessionListQuery,
} from "./sessionQueries";
import type { InitSessionAnswer } from "./sessionTypes";

/** The interview service's session operations: create, list a page, read one. */
export function useInterviewee() {
  const { api } = useInterviewClient();

  const initIntervieweeSession = useMutation({
    retry: false,
    mutationFn: async (record: IntervieweeRecord) => {
      const resumeFile = record.resumeFile[0];
      if (!resumeFile) throw new Error("No CV file was chosen.");
      const body = buildIntervieweeFormData({
        resumeFile,
        resumeFileType: record.resumeFileType ?? "",
        jobTitle: record.jobTitle,
        userId: record.userId,
      });
      const { data } = await api.post<InitSessionAnswer | null>(
        "/init_server",
        body,
        { headers: MULTIPART_HEADERS },
      );
      return data;
    },
  });

  return {
    initIntervieweeSession,
    intervieweeSessionsQuery: (skip: number, limit: number) =>
      sessionListQuery(api, "interviewee-history", skip, limit, "interviewee"),
    intervieweeDetailsQuery: (sessionId: string, enabled = true) =>
      sessionDetailsQuery(api, "interviewee-details", sessionId, enabled),
  };
}
