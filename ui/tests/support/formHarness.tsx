import type { ReactNode } from "react";
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import axios, {
  type AxiosAdapter,
  type InternalAxiosRequestConfig,
} from "axios";

export interface SentRequest {
  method: string;
  url: string;
  /** Multipart parts in the order they were appended: [name, text or file name]. */
  parts: Array<[string, string]>;
  files: File[];
}

/** An axios client whose requests are recorded and answered by `answer`. */
export function recordingClient() {
  const sent: SentRequest[] = [];
  let answer: (config: InternalAxiosRequestConfig) => {
    status: number;
    data: unknown;
  } = () => ({ status: 200, data: { session_id: "s-1" } });
  const adapter: AxiosAdapter = (config) => {
    const parts: Array<[string, string]> = [];
    const files: File[] = [];
    if (config.data instanceof FormData) {
      for (const [name, value] of config.data.entries()) {
        if (value instanceof File) {
          parts.push([name, `file:${value.name}`]);
          files.push(value);
        } else parts.push([name, value]);
      }
    }
    sent.push({
      method: (config.method ?? "get").toUpperCase(),
      url: config.url ?? "",
      parts,
      files,
    });
    const { status, data } = answer(config);
    const response = { status, data, headers: {}, statusText: "", config };
    return status < 400
      ? Promise.resolve(response)
      : Promise.reject(
          new axios.AxiosError(
            `Request failed with status code ${status}`,
            "ERR_BAD_RESPONSE",
            config,
            null,
            response,
          ),
        );
  };
  return {
    api: axios.create({ adapter }),
    sent,
    answerWith(next: typeof answer) {
      answer = next;
    },
  };
}

/**
 * Renders `Form` at /setup in a small router that also knows the two live routes,
 * so a successful submission can be seen as a change of address.
 */
export async function renderForm(Form: () => ReactNode) {
  // The router restores scroll positions, which jsdom does not implement.
  window.scrollTo = () => undefined;
  const root = createRootRoute({ component: Outlet });
  const routes = [
    createRoute({
      getParentRoute: () => root,
      path: "/setup",
      component: Form,
    }),
    createRoute({
      getParentRoute: () => root,
      path: "/interviewee/$sessionId",
      component: () => <p>live interview</p>,
    }),
    createRoute({
      getParentRoute: () => root,
      path: "/contextualHelp/$sessionId",
      component: () => <p>live help</p>,
    }),
  ];
  const router = createRouter({
    routeTree: root.addChildren(routes),
    history: createMemoryHistory({ initialEntries: ["/setup"] }),
  });
  const queryClient = new QueryClient();
  render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router as never} />
    </QueryClientProvider>,
  );
  await router.load();
  return router;
}
