import { HiArrowRightOnRectangle } from "react-icons/hi2";
import { useAuthApi } from "@/hooks/api/useAuthApi";
import { ask } from "@/shell";
import { describeError } from "@/utils/describeError";

/** "Sign out": asks first, then signs out and returns to the auth window. */
export function SignOutButton() {
  const { logout } = useAuthApi();

  async function signOutAfterAsking() {
    let confirmed: boolean;
    try {
      confirmed = await ask("Are you sure you want logout?", {
        title: "Logout",
        kind: "warning",
        okLabel: "Logout",
      });
    } catch (error) {
      console.error("Failed to ask about signing out:", describeError(error));
      return;
    }
    if (confirmed) await logout();
  }

  return (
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
  );
}
