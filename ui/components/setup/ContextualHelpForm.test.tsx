import { beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ContextualHelpForm } from "@/components/setup/ContextualHelpForm";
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
  useSessionStore.setState({ session: { userId: "user-7", idToken: "t" } });
});

const doc = (name: string) => new File(["# notes"], name);
const continueButton = () => screen.getByRole("button", { name: /continue/i });
const documentInput = () =>
  document.querySelector<HTMLInputElement>("#help-file")!;
const documentField = () =>
  screen
    .getByText("Drag files here or click to browse")
    .closest("[role=button]")!;
const context = () => screen.getByLabelText("Additional Context");
const caseField = () => screen.getByLabelText("Use Case Description");

type Step = (user: ReturnType<typeof userEvent.setup>) => Promise<void>;
const chooseDocument: Step = (user) =>
  user.upload(documentInput(), doc("notes.final.md"));
const typeContext: Step = (user) => user.type(context(), "Q3 figures");
const typeUseCase: Step = (user) => user.type(caseField(), "Planning meeting");

describe("contextual-help set-up form", () => {
  it("keeps Continue disabled until there is a document or a use case", async () => {
    const user = userEvent.setup();
    await renderForm(ContextualHelpForm);
    expect(continueButton()).toBeDisabled();
    await typeContext(user);
    expect(continueButton()).toBeDisabled();
    await typeUseCase(user);
    expect(continueButton()).toBeEnabled();
  });

  it.each<[string, Step[], Array<[string, string]>]>([
    ["a use case alone", [typeUseCase], [["usecase", "Planning meeting"]]],
    [
      "a document alone",
      [chooseDocument],
      [
        ["file", "file:notes.final.md"],
        ["file_type", "md"],
      ],
    ],
    [
      "a document with context",
      [chooseDocument, typeContext],
      [
        ["file", "file:notes.final.md"],
        ["file_type", "md"],
        ["extra_context", "Q3 figures"],
      ],
    ],
    [
      "context typed before a use case",
      [typeContext, typeUseCase],
      [
        ["usecase", "Planning meeting"],
        ["extra_context", "Q3 figures"],
      ],
    ],
  ])("sends %s in order, then user_id", async (_case, steps, parts) => {
    const user = userEvent.setup();
    const router = await renderForm(ContextualHelpForm);
    for (const step of steps) await step(user);
    await user.click(continueButton());
    await waitFor(() =>
      expect(router.state.location.pathname).toBe("/contextualHelp/s-1"),
    );
    expect(service.sent).toEqual([
      expect.objectContaining({
        method: "POST",
        url: "/init_server",
        parts: [...parts, ["user_id", "user-7"]],
      }),
    ]);
  });

  it("a use case disables the document field and the context; clearing it enables them", async () => {
    const user = userEvent.setup();
    await renderForm(ContextualHelpForm);
    await typeUseCase(user);
    expect(context()).toBeDisabled();
    expect(documentField()).toHaveAttribute("aria-disabled", "true");
    fireEvent.drop(documentField(), {
      dataTransfer: { files: [doc("a.md")], items: [1] },
    });
    expect(screen.queryByText("a.md")).toBeNull();

    await user.clear(caseField());
    expect(context()).toBeEnabled();
    expect(documentField()).toHaveAttribute("aria-disabled", "false");
  });

  it("a chosen document disables the use case; another document replaces it", async () => {
    const user = userEvent.setup();
    await renderForm(ContextualHelpForm);
    await chooseDocument(user);
    expect(caseField()).toBeDisabled();
    fireEvent.drop(documentField(), {
      dataTransfer: { files: [doc("slides.pptx")], items: [1] },
    });
    expect(screen.getByText("slides.pptx")).toBeInTheDocument();
    expect(screen.queryByText("notes.final.md")).toBeNull();
    await user.click(continueButton());
    await waitFor(() => expect(service.sent).toHaveLength(1));
    expect(service.sent[0].parts.slice(0, 2)).toEqual([
      ["file", "file:slides.pptx"],
      ["file_type", "pptx"],
    ]);
  });

  it("is judged by the session id alone", async () => {
    const user = userEvent.setup();
    const error = vi
      .spyOn(console, "error")
      .mockImplementation(() => undefined);
    service.answerWith(() => ({ status: 200, data: { error: "busy" } }));
    const router = await renderForm(ContextualHelpForm);
    await typeUseCase(user);
    await user.click(continueButton());
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Failed to initilize a contextual help session.",
    );
    expect(error).toHaveBeenCalled();
    await waitFor(() => expect(continueButton()).toBeEnabled());
    expect(router.state.location.pathname).toBe("/setup");
    expect(caseField()).toHaveValue("Planning meeting");

    // An error key beside an id does not stop the help set-up.
    service.answerWith(() => ({
      status: 200,
      data: { session_id: "h-2", error: "warning" },
    }));
    await user.click(continueButton());
    await waitFor(() =>
      expect(router.state.location.pathname).toBe("/contextualHelp/h-2"),
    );
  });

  const unreadable = "The help service sent an answer the app cannot read.";
  it.each([
    [
      "a server error",
      500,
      { detail: "Service unavailable" },
      "Service unavailable",
    ],
    ["a refusal without words", 403, "", "Request failed with status code 403"],
    [
      "an answer without an id",
      200,
      {},
      "Failed to initilize a contextual help session.",
    ],
    ["an empty answer", 200, "", unreadable],
    ["an HTML page", 200, "<html><body>Sign in</body></html>", unreadable],
    ["null", 200, null, unreadable],
    ["an id of the wrong type", 200, { session_id: true }, unreadable],
  ])(
    "after %s: shows the alert under the form and keeps the document and context",
    async (_case, status, data, alert) => {
      const user = userEvent.setup();
      vi.spyOn(console, "error").mockImplementation(() => undefined);
      service.answerWith(() => ({ status, data }));
      await renderForm(ContextualHelpForm);
      await typeContext(user);
      await chooseDocument(user);
      await user.click(continueButton());

      expect(await screen.findByRole("alert")).toHaveTextContent(alert);
      expect(context()).toHaveValue("Q3 figures");
      expect(screen.getByText("notes.final.md")).toBeInTheDocument();
      await waitFor(() => expect(continueButton()).toBeEnabled());

      // Another try sends what the form kept.
      service.answerWith(() => ({ status: 500, data: "" }));
      await user.click(continueButton());
      await waitFor(() => expect(service.sent).toHaveLength(2));
      expect(service.sent[1].parts).toEqual(service.sent[0].parts);
    },
  );
});
