import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The native build passes TAVIK_UI_OUT_DIR so that each build tree gets its own output.
export default defineConfig({
  plugins: [react()],
  build: {
    outDir: process.env.TAVIK_UI_OUT_DIR ?? "../dist",
    emptyOutDir: true,
  },
});
