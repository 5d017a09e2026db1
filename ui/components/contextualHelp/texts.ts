export const CONTEXTUAL_HELP_DESCRIPTION =
  "Upload documents and get AI-powered contextual assistance. Perfect for understanding complex information and getting intelligent insights.";
