import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";
import importX from "eslint-plugin-import-x";
import { boundaryZones, pageResolver } from "./eslint.boundaries.js";

export default tseslint.config(
  {
    ignores: [
      "node_modules",
      "dist",
      "e2e/.dist*",
      "test-results*",
      "playwright-report",
      "routeTree.gen.ts",
    ],
  },
  {
    files: ["**/*.{ts,tsx,js,mjs}"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      ecmaVersion: 2023,
      globals: { ...globals.browser, ...globals.node },
    },
  },
  {
    files: ["**/*.{ts,tsx}"],
    extends: [reactHooks.configs.flat.recommended],
  },
  {
    files: ["**/*.{ts,tsx}"],
    ignores: ["tests/**", "e2e/**", "**/*.test.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: { "import-x/resolver-next": [pageResolver] },
    rules: {
      "import-x/no-restricted-paths": [
        "error",
        { zones: boundaryZones, basePath: import.meta.dirname },
      ],
    },
  },
);
