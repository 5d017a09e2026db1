import { useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { SubmitForm } from "@/components/form/SubmitForm";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { describeError } from "@/utils/describeError";
import { fileExtension } from "@/hooks/setup/fileExtension";
import { acceptedIntervieweeSessionId } from "@/hooks/sessions/sessionForms";
import { currentUserId } from "@/hooks/sessions/sessionQueries";
import { useInterviewee } from "@/hooks/sessions/useInterviewee";
import {
  useIntervieweeStore,
  type IntervieweeRecord,
} from "@/stores/interviewee.store";
import { CV_REQUIRED, intervieweeSchema } from "./intervieweeSchema";
import { useSetupForm } from "./setupForm";
import { SETUP_FAILED } from "./SetupSubmit";

const INITIAL_VALUES: IntervieweeRecord = {
  interviewtype: "live",
  jobTitle: "",
  companyName: "",
  resumeFile: [],
  primaryCodingLang: "javascript",
};

/** Collects the interview set-up, creates the session and opens the live page. */
export function IntervieweeForm() {
  const { initIntervieweeSession } = useInterviewee();
  const setInterviewee = useIntervieweeStore((state) => state.setInterviewee);
  const navigate = useNavigate();
  const [failure, setFailure] = useState<unknown>(null);

  const form = useSetupForm({
    defaultValues: INITIAL_VALUES,
    // A submission runs the change validators again; it also asks for the CV, which
    // the service needs, so the message shows under its field.
    validators: {
      onChange: intervieweeSchema,
      onSubmit: ({ value }) =>
        value.resumeFile.length === 0
          ? { fields: { resumeFile: CV_REQUIRED } }
          : undefined,
    },
    onSubmit: async ({ value }) => {
      setFailure(null);
      // The submit schema stops a submission without a CV before this runs.
      const resumeFile = value.resumeFile[0];
      if (!resumeFile) return;
      const record: IntervieweeRecord = {
        ...value,
        resumeFileType: fileExtension(resumeFile.name),
        userId: await currentUserId(),
      };
      try {
        const answer = await initIntervieweeSession.mutateAsync(record);
        const sessionId = acceptedIntervieweeSessionId(answer);
        if (!sessionId) {
          throw new Error("Failed to initialize interviewee session.");
        }
        // Stored first, so the live page finds the record when it mounts.
        setInterviewee(record);
        await navigate({
          to: "/interviewee/$sessionId",
          params: { sessionId },
        });
      } catch (error) {
        console.error("Interview set-up failed:", describeError(error));
        // Everything typed and chosen stays in the form for another try.
        setFailure(error);
      }
    },
  });

  return (
    <SubmitForm
      className="flex flex-col gap-4"
      onSubmit={() => void form.handleSubmit()}
    >
      <form.AppField name="interviewtype">
        {(field) => <field.InterviewTypeField label="Interview Type" />}
      </form.AppField>

      <form.AppField name="resumeFile">
        {(field) => <field.SetupFileField label="Resume/CV" id="resume-file" />}
      </form.AppField>

      <div className="grid grid-cols-2 gap-3">
        <form.AppField name="jobTitle">
          {(field) => (
            <field.SetupTextField
              label="Job Title"
              id="job-title"
              placeholder="Developer,Designer..."
            />
          )}
        </form.AppField>
        <form.AppField name="companyName">
          {(field) => (
            <field.SetupTextField
              label="Company Name"
              id="company-name"
              placeholder="Enter the company name..."
            />
          )}
        </form.AppField>
      </div>

      <form.AppField name="primaryCodingLang">
        {(field) => (
          <field.CodingLanguageField
            label="Primary Cofing Language"
            id="primary-coding-lang"
          />
        )}
      </form.AppField>

      {failure ? <ErrorAlert error={failure} fallback={SETUP_FAILED} /> : null}
      <form.AppForm>
        <form.SetupSubmit />
      </form.AppForm>
    </SubmitForm>
  );
}
