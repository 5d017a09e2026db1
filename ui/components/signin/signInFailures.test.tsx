import { beforeEach, describe, expect, it, vi } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AxiosError, type AxiosResponse } from "axios";
import type {
  CognitoUser,
  CognitoUserSession,
} from "amazon-cognito-identity-js";
import { SignInPage } from "@/components/signin/SignInPage";
import { VerificationPage } from "@/components/signin/VerificationPage";
import { SESSION_KEY, SessionService } from "@/services/session.service";
import { usePendingSignIn } from "@/hooks/signin/pendingSignIn.store";
import { fakeShell } from "@/tests/support/fakeShell";
import { renderForm } from "@/tests/support/formHarness";

// Sign-in and code pages against a stand-in identity hook and account look-ups: every
// failure the user meets shows as one alert and the page stays usable.

const identity = vi.hoisted(() => ({
  login: vi.fn(),
  verifyOTP: vi.fn(),
}));
vi.mock("@/hooks/signin/useCognito", () => ({
  useCognito: () => ({
    login: identity.login,
    verifyOTP: identity.verifyOTP,
    loading: false,
    mfaRequired: false,
    user: null,
  }),
}));
vi.mock("@/hooks/api/useAuthApi", () => ({
  useAuthApi: () => ({
    checkEmailIfExist: { mutateAsync: async () => ({ result: true }) },
  }),
}));
const lookups = vi.hoisted(() => ({
  getUserId: vi.fn(),
  getUserWorkspaces: vi.fn(),
}));
vi.mock("@/hooks/api/useAccountApi", () => lookups);

const session = {
  getIdToken: () => ({ getJwtToken: () => "id", getExpiration: () => 1 }),
  getAccessToken: () => ({ getJwtToken: () => "access" }),
  getRefreshToken: () => ({ getToken: () => "refresh" }),
} as unknown as CognitoUserSession;

function httpFailure(status: number, data: unknown) {
  return new AxiosError(
    `Request failed with status code ${status}`,
    "ERR_BAD_RESPONSE",
    undefined,
    null,
    { status, data } as AxiosResponse,
  );
}

const providerRefusal = (code: string, message: string) =>
  Object.assign(new Error(message), { code, name: code });

const stored = () => fakeShell.stores.get(".session")?.get(SESSION_KEY);

beforeEach(async () => {
  await SessionService.open();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  identity.login.mockReset().mockResolvedValue(session);
  identity.verifyOTP.mockReset().mockResolvedValue(session);
  lookups.getUserId.mockReset().mockResolvedValue("1001");
  lookups.getUserWorkspaces.mockReset().mockResolvedValue([{ id: 41 }]);
});

/** Presses Submit once the e-mail check that leaving the field started has passed. */
async function submit(user: ReturnType<typeof userEvent.setup>) {
  const button = screen.getByRole("button", { name: "Submit" });
  await waitFor(() => expect(button).toBeEnabled());
  await user.click(button);
}

describe("step 2 shows why a sign-in failed", () => {
  it.each([
    [
      "a wrong password",
      () =>
        identity.login.mockRejectedValue(
          providerRefusal(
            "NotAuthorizedException",
            "Incorrect username or password.",
          ),
        ),
      "Incorrect username or password.",
    ],
    [
      "an unknown account",
      () =>
        identity.login.mockRejectedValue(
          providerRefusal("UserNotFoundException", "User does not exist."),
        ),
      "User does not exist.",
    ],
    [
      "the account API answering 500 with a message",
      () =>
        lookups.getUserId.mockRejectedValue(
          httpFailure(500, { message: "Account service is down" }),
        ),
      "Account service is down",
    ],
    [
      "the main backend answering 502 without words",
      () => lookups.getUserWorkspaces.mockRejectedValue(httpFailure(502, "")),
      "Request failed with status code 502",
    ],
    [
      "an account without a workspace",
      () => lookups.getUserWorkspaces.mockResolvedValue([]),
      "Failed to fetch user information",
    ],
    [
      "a record that cannot be written",
      () =>
        vi
          .spyOn(SessionService, "setSession")
          .mockRejectedValueOnce(new Error("The session store is unavailable")),
      "The session store is unavailable",
    ],
  ])("%s", { timeout: 20_000 }, async (_case, arrange, alert) => {
    arrange();
    const user = userEvent.setup();
    await renderForm(SignInPage);
    await user.type(screen.getByLabelText("Email"), "Ada@example.test");
    await user.type(screen.getByLabelText("Password"), "secret-1");
    await submit(user);

    expect(await screen.findByRole("alert")).toHaveTextContent(alert);
    expect(fakeShell.commands("go_to_main")).toEqual([]);
    expect(screen.getByLabelText("Email")).toHaveValue("Ada@example.test");

    // The next try clears the alert and, now that nothing fails, signs in.
    identity.login.mockResolvedValue(session);
    lookups.getUserId.mockResolvedValue("1001");
    lookups.getUserWorkspaces.mockResolvedValue([{ id: 41 }]);
    await submit(user);
    await waitFor(() =>
      expect(fakeShell.commands("go_to_main")).toHaveLength(1),
    );
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("a main window that cannot be opened after the sign-in", () => {
  it("shows why, keeps the stored record, and the next try switches", async () => {
    fakeShell.fail("go_to_main", "Failed to create the main window");
    const user = userEvent.setup();
    await renderForm(SignInPage);
    await user.type(screen.getByLabelText("Email"), "Ada@example.test");
    await user.type(screen.getByLabelText("Password"), "secret-1");
    await submit(user);

    expect(await screen.findByRole("alert")).toHaveTextContent(
      "The main window could not be opened: Failed to create the main window",
    );
    expect(stored()).toMatchObject({ username: "Ada@example.test" });

    fakeShell.answer("go_to_main", null);
    await submit(user);
    await waitFor(() =>
      expect(fakeShell.commands("go_to_main")).toHaveLength(2),
    );
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });
});

describe("step 3", () => {
  async function openCodePage() {
    usePendingSignIn.getState().setPending({
      user: {} as CognitoUser,
      email: "grace@example.test",
    });
    const user = userEvent.setup();
    await renderForm(VerificationPage);
    await user.click(screen.getByLabelText("Digit 1"));
    await user.keyboard("195212");
    const verify = screen.getByRole("button", { name: "Verify Code" });
    await waitFor(() => expect(verify).toBeEnabled());
    return { user, verify };
  }

  it("shows a wrong code's message and sends the next code", async () => {
    identity.verifyOTP.mockRejectedValueOnce(
      providerRefusal(
        "CodeMismatchException",
        "Invalid code received for user",
      ),
    );
    const { user, verify } = await openCodePage();
    await user.click(verify);
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Invalid code received for user",
    );

    await user.click(verify);
    await waitFor(() =>
      expect(fakeShell.commands("go_to_main")).toHaveLength(1),
    );
    expect(identity.verifyOTP).toHaveBeenCalledTimes(2);
  });

  it("after an accepted code whose look-up failed, 'Verify Code' finishes the sign-in without sending the code again", async () => {
    lookups.getUserId.mockRejectedValueOnce(
      httpFailure(500, { message: "Account service is down" }),
    );
    const { user, verify } = await openCodePage();
    await user.click(verify);
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Account service is down",
    );
    expect(stored()).toBeUndefined();

    await user.click(verify);
    await waitFor(() =>
      expect(fakeShell.commands("go_to_main")).toHaveLength(1),
    );
    expect(identity.verifyOTP).toHaveBeenCalledTimes(1);
    expect(lookups.getUserId).toHaveBeenCalledTimes(2);
    expect(stored()).toMatchObject({
      username: "grace@example.test",
      userId: "1001",
      workspaceId: 41,
    });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("without a waiting sign-in says so", async () => {
    identity.verifyOTP.mockResolvedValueOnce(undefined);
    const { user, verify } = await openCodePage();
    await user.click(verify);
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "No user to verify",
    );
  });
});
