import { useEffect, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { revalidateLogic } from "@tanstack/react-form";
import { SubmitForm } from "@/components/form/SubmitForm";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { useAuthApi } from "@/hooks/api/useAuthApi";
import { useCognito } from "@/hooks/signin/useCognito";
import { completeSignIn } from "@/components/signin/completeSignIn";
import { usePendingSignIn } from "@/hooks/signin/pendingSignIn.store";
import { loginSchema, type LoginValues } from "@/hooks/signin/auth.types";
import { describeError } from "@/utils/describeError";
import { AuthColumn } from "./AuthColumn";
import { AuthPanel } from "./AuthPanel";
import { BrandName } from "./BrandName";
import { SupportLine } from "./SupportLine";
import { useSignInForm } from "./signInForm";

const DEFAULT_VALUES: LoginValues = { email: "", password: "" };

/** The e-mail check waits this long after the event that asks for it. */
export const EMAIL_CHECK_DELAY_MS = 800;

export const SIGN_IN_FAILED = "Sign-in failed. Please try again.";

export function SignInPage() {
  const navigate = useNavigate();
  const { login, loading, mfaRequired, user } = useCognito();
  const { checkEmailIfExist } = useAuthApi();
  const setPending = usePendingSignIn((state) => state.setPending);
  const [failure, setFailure] = useState<unknown>(null);

  const form = useSignInForm({
    defaultValues: DEFAULT_VALUES,
    validationLogic: revalidateLogic({
      mode: "blur",
      modeAfterSubmission: "change",
    }),
    validators: { onChange: loginSchema },
    onSubmit: async ({ value }) => {
      setFailure(null);
      try {
        const session = await login(value.email, value.password);
        // No session: the provider asked for an SMS code; the page moves on to it.
        if (session) await completeSignIn(session, value.email);
      } catch (error) {
        console.error("Login failed:", describeError(error));
        setFailure(error);
      }
    },
  });

  useEffect(() => {
    console.log("mfaRequired:", mfaRequired);
  });

  // An SMS challenge hands the waiting sign-in (never the password) to step 3.
  useEffect(() => {
    if (!mfaRequired || !user) return;
    setPending({ user, email: form.state.values.email });
    void navigate({ to: "/auth/step3" });
  }, [mfaRequired, user, form, setPending, navigate]);

  async function checkEmail(email: string) {
    try {
      const rs = await checkEmailIfExist.mutateAsync(email);
      console.log("🚀 ~ handleEmailBlur ~ rs:", rs);
      if (!rs.error && rs.result !== true) return { message: rs.message ?? "" };
      return undefined;
    } catch (error) {
      return { message: (error as Error)?.message ?? describeError(error) };
    }
  }

  return (
    <AuthColumn>
      <h2 className="text-3xl font-bold">
        <BrandName />
      </h2>
      <p className="mt-1 text-xl">Welcome Back</p>
      <p className="mt-1 mb-4 text-sm font-semibold text-white/60">
        Sign in to continue to your account
      </p>
      <AuthPanel>
        <SubmitForm
          className="flex flex-col gap-3"
          onSubmit={() => void form.handleSubmit()}
        >
          <form.AppField
            name="email"
            validators={{
              onDynamicAsync: ({ value }) => checkEmail(value),
              onDynamicAsyncDebounceMs: EMAIL_CHECK_DELAY_MS,
            }}
          >
            {(field) => (
              <field.AuthTextField
                label="Email"
                type="email"
                placeholder="Enter your email"
              />
            )}
          </form.AppField>
          <form.AppField name="password">
            {(field) => (
              <field.AuthTextField
                label="Password"
                type="password"
                placeholder="Enter your password"
              />
            )}
          </form.AppField>
          {failure ? (
            <ErrorAlert error={failure} fallback={SIGN_IN_FAILED} />
          ) : null}
          <form.AppForm>
            <form.AuthSubmit
              className="mt-2"
              blocked={loading}
              busy={
                <span
                  className="loading loading-dots loading-sm"
                  aria-label="Signing in"
                />
              }
            >
              Submit
            </form.AuthSubmit>
          </form.AppForm>
        </SubmitForm>
        <SupportLine />
      </AuthPanel>
    </AuthColumn>
  );
}
