import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

const root = document.getElementById("root");
if (root && root.childElementCount === 0) {
  createRoot(root).render(
    <StrictMode>
      <div>Tavik AI</div>
    </StrictMode>,
  );
}
