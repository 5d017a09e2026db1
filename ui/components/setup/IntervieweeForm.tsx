import { useState } from "react";
import { useForm } from "@tanstack/react-form";
import { useNavigate } from "@tanstack/react-router";
import { InputField } from "@/components/form/InputField";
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
import { CodingLanguageSelect } from "./CodingLanguageSelect";
import { CV_REQUIRED, intervieweeSchema } from "./intervieweeSchema";
import { InterviewTypeChoice } from "./InterviewTypeChoice";
import { SetupField } from "./SetupField";
import { SetupFileField } from "./SetupFileField";
import { SETUP_FAILED, SetupSubmit } from "./SetupSubmit";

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

  const form = useForm({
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
      <form.Field name="interviewtype">
        {(field) => (
          <SetupField label="Interview Type" field={field}>
            <InterviewTypeChoice
              value={field.state.value}
              onChange={field.handleChange}
              onBlur={field.handleBlur}
            />
          </SetupField>
        )}
      </form.Field>

      <form.Field name="resumeFile">
        {(field) => (
          <SetupFileField label="Resume/CV" id="resume-file" field={field} />
        )}
      </form.Field>

      <div className="grid grid-cols-2 gap-3">
        <form.Field name="jobTitle">
          {(field) => (
            <SetupField label="Job Title" htmlFor="job-title" field={field}>
              <InputField
                id="job-title"
                placeholder="Developer,Designer..."
                value={field.state.value}
                onChange={(event) => field.handleChange(event.target.value)}
                onBlur={field.handleBlur}
              />
            </SetupField>
          )}
        </form.Field>
        <form.Field name="companyName">
          {(field) => (
            <SetupField
              label="Company Name"
              htmlFor="company-name"
              field={field}
            >
              <InputField
                id="company-name"
                placeholder="Enter the company name..."
                value={field.state.value ?? ""}
                onChange={(event) => field.handleChange(event.target.value)}
                onBlur={field.handleBlur}
              />
            </SetupField>
          )}
        </form.Field>
      </div>

      <form.Field name="primaryCodingLang">
        {(field) => (
          <SetupField
            label="Primary Cofing Language"
            htmlFor="primary-coding-lang"
            field={field}
          >
            <CodingLanguageSelect
              inputId="primary-coding-lang"
              onPick={field.handleChange}
              onBlur={field.handleBlur}
            />
          </SetupField>
        )}
      </form.Field>

      {failure ? <ErrorAlert error={failure} fallback={SETUP_FAILED} /> : null}
      <SetupSubmit store={form.store} />
    </SubmitForm>
  );
}
