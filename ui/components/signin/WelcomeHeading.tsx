import { BrandName } from "./BrandName";

/** The welcome page's heading and paragraph, shared with the driver gate. */
export function WelcomeHeading() {
  return (
    <>
      <h2 className="text-4xl font-bold">
        Welcome to <BrandName />
      </h2>
      <p className="mt-4 mb-6 max-w-md text-white/80">
        Your intelligent voice-powered assistant for contextual help and
        interview management. Experience seamless interaction with your
        AI-driven insights.
      </p>
    </>
  );
}
