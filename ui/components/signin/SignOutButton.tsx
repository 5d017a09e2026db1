import { useState } from "react";
import { HiArrowRightOnRectangle } from "react-icons/hi2";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { ask } from "@/shell";
import { SIGN_OUT_FAILED, signOut } from "@/hooks/signin/signOut";
import { describeError } from "@/utils/describeError";

/** "Sign out": asks first, then signs out and returns to the auth window. */
export function SignOutButton() {
  const [failure, setFailure] = useState<unknown>(null);

  async function signOutAfterAsking() {
    setFailure(null);
    let confirmed: boolean;
    try {
      confirmed = await ask("Are you sure you want logout?", {
        title: "Logout",
        kind: "warning",
        okLabel: "Logout",
      });
    } catch (error) {
      console.error("Failed to ask about signing out:", describeError(error));
      setFailure(error);
      return;
    }
    if (!confirmed) return;
    try {
      await signOut();
    } catch (error) {
      // The record is still on disk: the user stays signed in and may try again.
      setFailure(error);
    }
  }

  return (
    <div className="flex min-w-0 items-center gap-3">
      {failure ? (
        <ErrorAlert error={failure} fallback={SIGN_OUT_FAILED} />
      ) : null}
      <button
        type="button"
        className="group flex cursor-default items-center gap-2 font-semibold"
        onClick={() => void signOutAfterAsking()}
      >
        <span className="bg-linear-to-r from-purple-500 to-pink-500 bg-clip-text text-transparent group-hover:text-pink-500">
          Sign out
        </span>
        <HiArrowRightOnRectangle
          className="size-5 text-purple-400 group-hover:text-pink-500"
          aria-hidden
        />
      </button>
    </div>
  );
}
