export const INTERVIEWEE_DESCRIPTION =
  "Manage interviews smarter: record conversations, track candidates, and leverage AI-powered insights for faster, fairer evaluations.";
