import "./index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { createAppRouter } from "./router";
import { SessionService } from "./services/session.service";
import { installCompatibilityGlobals } from "./utils/compat";

async function start() {
  // Pages read the stored session from their first render on, so its store comes first.
  await SessionService.open();
  installCompatibilityGlobals(globalThis);

  const router = createAppRouter();
  const queryClient = new QueryClient();

  const root = document.getElementById("root");
  // A second start of this script on a document already drawn must not draw it again.
  if (!root || root.childElementCount > 0) return;
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </StrictMode>,
  );
}

void start();
