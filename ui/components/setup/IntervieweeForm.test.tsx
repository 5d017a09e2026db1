import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { IntervieweeForm } from "@/components/setup/IntervieweeForm";
import { useIntervieweeStore } from "@/stores/interviewee.store";
import { useSessionStore } from "@/stores/session.store";
import { recordingClient, renderForm } from "@/tests/support/formHarness";

const client = vi.hoisted(() => ({ current: null as null | { api: unknown } }));
vi.mock("@/hooks/api/clients", () => ({
  useInterviewClient: () => ({ api: client.current?.api }),
  useHelpClient: () => ({ api: client.current?.api }),
}));

let service: ReturnType<typeof recordingClient>;

beforeEach(() => {
  service = recordingClient();
  client.current = service;
  useIntervieweeStore.setState({ interviewee: null });
  useSessionStore.setState({ session: { userId: "user-7", idToken: "t" } });
});

const cv = (name = "cv.final.PDF") =>
  new File(["%PDF-1.4"], name, { type: "application/pdf" });
const continueButton = () => screen.getByRole("button", { name: /continue/i });
const dropOnCvField = (files: File[]) =>
  fireEvent.drop(screen.getByText("Drag files here or click to browse"), {
    dataTransfer: { files, items: files },
  });

async function fillRequired(user: ReturnType<typeof userEvent.setup>) {
  await user.upload(
    document.querySelector<HTMLInputElement>("#resume-file")!,
    cv(),
  );
  await user.type(screen.getByLabelText("Job Title"), "Backend Developer");
}

describe("interview set-up form", () => {
  it("starts as a live interview with no file, empty texts and the select's placeholder", async () => {
    const router = await renderForm(IntervieweeForm);
    expect(screen.getByLabelText("Live Interview")).toBeChecked();
    expect(screen.getByLabelText("Phone Interview")).not.toBeChecked();
    expect(screen.getByLabelText("Job Title")).toHaveValue("");
    expect(screen.getByPlaceholderText("Developer,Designer...")).toBeVisible();
    expect(screen.getByLabelText("Company Name")).toHaveValue("");
    expect(screen.getByText("Select...")).toBeInTheDocument();
    expect(continueButton()).toBeEnabled();
    expect(router.state.location.pathname).toBe("/setup");
  });

  it("refuses an empty job title: shows the message, sends nothing and disables Continue", async () => {
    const user = userEvent.setup();
    await renderForm(IntervieweeForm);
    await user.click(continueButton());
    expect(
      await screen.findByText("Job title is required and cannot be empty"),
    ).toBeInTheDocument();
    expect(continueButton()).toBeDisabled();
    expect(service.sent).toEqual([]);
  });

  it("sends exactly the four parts, stores the whole record and opens the live page", async () => {
    const user = userEvent.setup();
    service.answerWith(() => ({
      status: 200,
      data: { session_id: "abc-123" },
    }));
    const router = await renderForm(IntervieweeForm);
    await user.click(screen.getByLabelText("Phone Interview"));
    await fillRequired(user);
    await user.type(screen.getByLabelText("Company Name"), "Acme");
    await user.type(screen.getByLabelText("Primary Cofing Language"), "python");
    await user.keyboard("{Enter}");
    await user.click(continueButton());

    await waitFor(() =>
      expect(router.state.location.pathname).toBe("/interviewee/abc-123"),
    );
    expect(service.sent).toHaveLength(1);
    expect(service.sent[0]).toMatchObject({
      method: "POST",
      url: "/init_server",
      // No company, interview type or language: those reach the live page via the store.
      parts: [
        ["resume_file", "file:cv.final.PDF"],
        ["resume_file_type", "PDF"],
        ["job_title", "Backend Developer"],
        ["user_id", "user-7"],
      ],
    });
    expect(useIntervieweeStore.getState().interviewee).toMatchObject({
      interviewtype: "phone",
      jobTitle: "Backend Developer",
      companyName: "Acme",
      primaryCodingLang: "python",
      resumeFileType: "PDF",
      userId: "user-7",
    });
    expect(
      useIntervieweeStore.getState().interviewee?.resumeFile[0]?.name,
    ).toBe("cv.final.PDF");
  });

  it("keeps the default language when none is picked", async () => {
    const user = userEvent.setup();
    await renderForm(IntervieweeForm);
    await fillRequired(user);
    await user.click(continueButton());
    await waitFor(() =>
      expect(useIntervieweeStore.getState().interviewee).not.toBeNull(),
    );
    expect(useIntervieweeStore.getState().interviewee).toMatchObject({
      interviewtype: "live",
      primaryCodingLang: "javascript",
    });
  });

  it("sends only the first of several dropped files, whatever its type", async () => {
    const user = userEvent.setup();
    await renderForm(IntervieweeForm);
    dropOnCvField([cv("photo.png"), cv("second.pdf")]);
    expect(screen.getByText("photo.png")).toBeInTheDocument();
    await user.type(screen.getByLabelText("Job Title"), "Designer");
    await user.click(continueButton());
    await waitFor(() => expect(service.sent).toHaveLength(1));
    expect(service.sent[0].parts.slice(0, 2)).toEqual([
      ["resume_file", "file:photo.png"],
      ["resume_file_type", "png"],
    ]);
  });

  it("without a CV says so under Resume/CV, sends nothing, and goes on once one is chosen", async () => {
    const user = userEvent.setup();
    const router = await renderForm(IntervieweeForm);
    await user.type(screen.getByLabelText("Job Title"), "Designer");
    await user.click(continueButton());
    const message = await screen.findByText("Please choose your CV file.");
    expect(message.closest("div")?.querySelector("label")?.textContent).toBe(
      "Resume/CV",
    );
    expect(service.sent).toEqual([]);
    expect(router.state.location.pathname).toBe("/setup");

    await user.upload(
      document.querySelector<HTMLInputElement>("#resume-file")!,
      cv(),
    );
    await waitFor(() =>
      expect(screen.queryByText("Please choose your CV file.")).toBeNull(),
    );
    await user.click(continueButton());
    await waitFor(() =>
      expect(router.state.location.pathname).toBe("/interviewee/s-1"),
    );
  });

  const refused = "Failed to initialize interviewee session.";
  const unreadable =
    "The interview service sent an answer the app cannot read.";
  it.each([
    [
      "an answer with both an id and an error",
      200,
      { session_id: "s-9", error: "quota" },
      refused,
    ],
    [
      "an answer with a null error",
      200,
      { session_id: "s-9", error: null },
      refused,
    ],
    ["an answer without an id", 200, { detail: "nope" }, refused],
    // Answers that are no create answer at all are said to be unreadable.
    ["an empty answer", 200, "", unreadable],
    ["an HTML page", 200, "<html><body>Sign in</body></html>", unreadable],
    ["null", 200, null, unreadable],
    ["an id of the wrong type", 200, { session_id: { id: 1 } }, unreadable],
    ["a server error", 500, { detail: "boom" }, "boom"],
    [
      "a server error without words",
      502,
      "",
      "Request failed with status code 502",
    ],
  ])(
    "after %s: shows the alert, keeps the form and the store, and lets the user submit again",
    async (_case, status, data, alert) => {
      const user = userEvent.setup();
      const error = vi
        .spyOn(console, "error")
        .mockImplementation(() => undefined);
      service.answerWith(() => ({ status, data }));
      const router = await renderForm(IntervieweeForm);
      await user.click(screen.getByLabelText("Phone Interview"));
      await fillRequired(user);
      await user.type(screen.getByLabelText("Company Name"), "Acme");
      await user.click(continueButton());

      expect(await screen.findByRole("alert")).toHaveTextContent(alert);
      expect(error).toHaveBeenCalled();
      await waitFor(() => expect(continueButton()).toBeEnabled());
      expect(router.state.location.pathname).toBe("/setup");
      expect(useIntervieweeStore.getState().interviewee).toBeNull();
      expect(screen.getByLabelText("Job Title")).toHaveValue(
        "Backend Developer",
      );
      expect(screen.getByLabelText("Company Name")).toHaveValue("Acme");
      expect(screen.getByLabelText("Phone Interview")).toBeChecked();
      expect(screen.getByText("cv.final.PDF")).toBeInTheDocument();

      service.answerWith(() => ({ status: 200, data: { session_id: "s-10" } }));
      await user.click(continueButton());
      await waitFor(() =>
        expect(router.state.location.pathname).toBe("/interviewee/s-10"),
      );
      expect(service.sent).toHaveLength(2);
      expect(service.sent[1].parts).toEqual(service.sent[0].parts);
    },
  );
});
