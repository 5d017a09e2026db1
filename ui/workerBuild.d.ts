import type { PluginOption } from "vite";

export function workerPlugins(): PluginOption[];
