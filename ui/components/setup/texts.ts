export const INTERVIEWEE_DESCRIPTION =
  "Manage interviews smarter: record conversations, track candidates, and leverage AI-powered insights for faster, fairer evaluations.";
export const CONTEXTUAL_HELP_DESCRIPTION =
  "Upload documents and get AI-powered contextual assistance. Perfect for understanding complex information and getting intelligent insights.";
