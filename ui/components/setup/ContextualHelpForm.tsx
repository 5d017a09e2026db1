import { useState } from "react";
import { useStore } from "@tanstack/react-form";
import { useNavigate } from "@tanstack/react-router";
import { SubmitForm } from "@/components/form/SubmitForm";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { describeError } from "@/utils/describeError";
import { fileExtension } from "@/hooks/setup/fileExtension";
import { acceptedHelpSessionId } from "@/hooks/sessions/sessionForms";
import { currentUserId } from "@/hooks/sessions/sessionQueries";
import { useContextualHelp } from "@/hooks/sessions/useContextualHelp";
import { helpSchema, type HelpFormValues } from "./helpSchema";
import { useSetupForm } from "./setupForm";
import { SETUP_FAILED } from "./SetupSubmit";

const TEXT_AREA_CLASSES =
  "h-24 resize-none overflow-y-auto disabled:cursor-not-allowed disabled:bg-gray-700/70 disabled:text-white/40";

/** Collects a document or a use case, creates the help session and opens it. */
export function ContextualHelpForm() {
  const { initHelpSession } = useContextualHelp();
  const navigate = useNavigate();
  const [failure, setFailure] = useState<unknown>(null);

  const form = useSetupForm({
    defaultValues: {} as HelpFormValues,
    // A submission runs the change validators again, so one schema covers both.
    validators: { onChange: helpSchema },
    onSubmit: async ({ value }) => {
      setFailure(null);
      const document = value.file?.[0];
      const record: HelpFormValues = {
        ...value,
        fileType: document ? fileExtension(document.name) : undefined,
        userId: await currentUserId(),
      };
      try {
        const answer = await initHelpSession.mutateAsync(record);
        const sessionId = acceptedHelpSessionId(answer);
        if (!sessionId) {
          throw new Error("Failed to initilize a contextual help session.");
        }
        await navigate({
          to: "/contextualHelp/$sessionId",
          params: { sessionId },
        });
      } catch (error) {
        console.error("Contextual help set-up failed:", describeError(error));
        // Everything typed and chosen stays in the form for another try.
        setFailure(error);
      }
    },
  });

  const hasUseCase = useStore(
    form.store,
    (state) => (state.values.useCaseDescription ?? "") !== "",
  );
  const hasDocument = useStore(
    form.store,
    (state) => (state.values.file?.length ?? 0) > 0,
  );

  return (
    <SubmitForm
      className="flex flex-col gap-4"
      onSubmit={() => void form.handleSubmit()}
    >
      <form.AppField name="file">
        {(field) => (
          <field.SetupFileField
            label="Upload Documents"
            id="help-file"
            disabled={hasUseCase}
          />
        )}
      </form.AppField>

      <form.AppField name="additionalContext">
        {(field) => (
          <field.SetupTextAreaField
            label="Additional Context"
            id="additional-context"
            placeholder="Provide any additional context that might be helpful..."
            className={TEXT_AREA_CLASSES}
            disabled={hasUseCase}
          />
        )}
      </form.AppField>

      <div className="flex items-center gap-3" role="separator">
        <span className="h-px flex-1 bg-purple-500/50" />
        <span className="text-sm font-medium text-purple-200">OR</span>
        <span className="h-px flex-1 bg-purple-500/50" />
      </div>

      <form.AppField name="useCaseDescription">
        {(field) => (
          <field.SetupTextAreaField
            label="Use Case Description"
            id="use-case-description"
            placeholder="Describe yout use case or what you need help with..."
            className={TEXT_AREA_CLASSES}
            disabled={hasDocument}
          />
        )}
      </form.AppField>

      {failure ? <ErrorAlert error={failure} fallback={SETUP_FAILED} /> : null}
      <form.AppForm>
        <form.SetupSubmit
          ready={hasDocument || hasUseCase}
          className="from-sky-500 to-purple-600"
        />
      </form.AppForm>
    </SubmitForm>
  );
}
