import { loader } from "@monaco-editor/react";
import * as monaco from "monaco-editor";
import EditorWorker from "monaco-editor/editor/editor.worker?worker";
import TypeScriptWorker from "monaco-editor/language/typescript/ts.worker?worker";
import JsonWorker from "monaco-editor/language/json/json.worker?worker";
import CssWorker from "monaco-editor/language/css/css.worker?worker";
import HtmlWorker from "monaco-editor/language/html/html.worker?worker";

// The editor comes from the page's own bundle, workers included: without this the
// editor library would fetch Monaco from a public CDN.

function workerFor(label: string): Worker {
  switch (label) {
    case "typescript":
    case "javascript":
      return new TypeScriptWorker();
    case "json":
      return new JsonWorker();
    case "css":
    case "scss":
    case "less":
      return new CssWorker();
    case "html":
    case "handlebars":
    case "razor":
      return new HtmlWorker();
    default:
      return new EditorWorker();
  }
}

self.MonacoEnvironment = {
  getWorker: (_workerId: string, label: string) => workerFor(label),
};

loader.config({ monaco });

export { monaco };
