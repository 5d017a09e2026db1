import { useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import type { CognitoUserSession } from "amazon-cognito-identity-js";
import { HiCheckBadge } from "react-icons/hi2";
import { SubmitForm } from "@/components/form/SubmitForm";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { useCognito } from "@/hooks/signin/useCognito";
import { completeSignIn } from "@/components/signin/completeSignIn";
import { usePendingSignIn } from "@/hooks/signin/pendingSignIn.store";
import { verificationSchema } from "@/hooks/signin/auth.types";
import { describeError } from "@/utils/describeError";
import { AuthColumn } from "./AuthColumn";
import { AuthPanel } from "./AuthPanel";
import { SIGN_IN_FAILED } from "./SignInPage";
import { useSignInForm } from "./signInForm";

// The address and password of the sign-in are not asked again: the code answers the
// sign-in that is waiting for it.
const codeSchema = verificationSchema.pick({ digits: true });

export function VerificationPage() {
  const navigate = useNavigate();
  const pending = usePendingSignIn((state) => state.pending);
  const clearPending = usePendingSignIn((state) => state.clear);
  const { verifyOTP } = useCognito(pending?.user ?? null);
  const [failure, setFailure] = useState<unknown>(null);
  // A code is good for one answer: once accepted, a retry after a failed look-up or
  // write finishes the sign-in with this session instead of sending the code again.
  const verified = useRef<CognitoUserSession | null>(null);

  const form = useSignInForm({
    defaultValues: { digits: "" },
    validators: { onChange: codeSchema },
    onSubmit: async ({ value }) => {
      setFailure(null);
      try {
        if (!verified.current) {
          verified.current = (await verifyOTP(value.digits)) ?? null;
        }
        if (!verified.current || !pending) throw new Error("No user to verify");
        await completeSignIn(verified.current, pending.email);
        clearPending();
      } catch (error) {
        console.error("Login failed:", describeError(error));
        setFailure(error);
      }
    },
  });

  // A new code comes with a new sign-in: back to the form, which sends one.
  function resend() {
    clearPending();
    void navigate({ to: "/auth/step2" });
  }

  return (
    <AuthColumn>
      <div className="mb-3 flex size-16 items-center justify-center rounded-full bg-linear-to-r from-green-500 to-blue-500">
        <HiCheckBadge className="size-9" aria-hidden />
      </div>
      <h2 className="text-3xl font-bold">Verify Your Account</h2>
      <p className="mt-1 mb-4 max-w-md text-base font-semibold text-white/70">
        We&apos;ve sent a 6-digit verification code to your email address.
      </p>
      <AuthPanel>
        <SubmitForm
          className="flex flex-col gap-4"
          onSubmit={() => void form.handleSubmit()}
        >
          <form.AppField name="digits">
            {(field) => <field.VerificationCodeField />}
          </form.AppField>
          {failure ? (
            <ErrorAlert error={failure} fallback={SIGN_IN_FAILED} />
          ) : null}
          <form.AppForm>
            <form.AuthSubmit gradient="green" busy="...">
              Verify Code
            </form.AuthSubmit>
          </form.AppForm>
        </SubmitForm>
        <p className="mt-4 text-center text-sm text-white/70">
          Didn&apos;t receive the code?{" "}
          <button
            type="button"
            className="cursor-default text-blue-400 hover:underline"
            onClick={resend}
          >
            Resend
          </button>
        </p>
      </AuthPanel>
    </AuthColumn>
  );
}
