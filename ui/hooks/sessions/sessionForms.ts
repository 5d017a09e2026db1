import type { InitSessionAnswer } from "./sessionTypes";

/** The interview set-up as sent: the parts go out in exactly this order. */
export interface IntervieweeRequest {
  resumeFile: File;
  resumeFileType: string;
  jobTitle: string;
  userId?: string;
}

export function buildIntervieweeFormData(
  request: IntervieweeRequest,
): FormData {
  const body = new FormData();
  body.append("resume_file", request.resumeFile, request.resumeFile.name);
  body.append("resume_file_type", request.resumeFileType);
  body.append("job_title", request.jobTitle);
  body.append("user_id", request.userId ?? "");
  return body;
}

/** The help set-up record; every field but userId may be absent. */
export interface HelpRequest {
  file?: File[];
  fileType?: string;
  useCaseDescription?: string;
  additionalContext?: string;
  userId?: string;
}

export function buildHelpFormData(request: HelpRequest): FormData {
  const body = new FormData();
  const document = request.file?.[0];
  if (document) {
    body.append("file", document, document.name);
    body.append("file_type", request.fileType ?? "");
  }
  if (request.useCaseDescription) {
    body.append("usecase", request.useCaseDescription);
  }
  if (request.additionalContext) {
    body.append("extra_context", request.additionalContext);
  }
  body.append("user_id", request.userId ?? "");
  return body;
}

function sessionIdOf(answer: InitSessionAnswer) {
  const id = answer.session_id;
  if (typeof id === "number") return String(id);
  return id !== undefined && id !== "" ? id : undefined;
}

/** The new interview session's id, or undefined when the service refused. */
export function acceptedIntervieweeSessionId(
  answer: InitSessionAnswer,
): string | undefined {
  // Any `error` key, whatever its value, means the service refused.
  if ("error" in answer && answer.error !== undefined) return undefined;
  return sessionIdOf(answer);
}

/** The new help session's id; the help service is judged by the id alone. */
export function acceptedHelpSessionId(
  answer: InitSessionAnswer,
): string | undefined {
  return sessionIdOf(answer);
}
