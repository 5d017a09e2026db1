import { useMemo } from "react";
import axios, { type AxiosInstance } from "axios";
import { getPageSetting, type PageSettingName } from "@/config/pageSettings";
import { useApiClient } from "./useApiClient";

// Base addresses are read per request, so a missing setting fails the request that
// needs it (with the setting's name) rather than the page that holds the client.
const under = (setting: PageSettingName, path: string) => () =>
  getPageSetting(setting) + path;

export const accountApiBase = under("ACCOUNT_API_URL", "/api/v1");
export const mainApiBase = under("MAIN_API_URL", "/api/v1");
export const publicMainApiBase = under("MAIN_API_URL", "/api/v3");
const interviewServiceBase = under("INTERVIEW_SERVICE_URL", "");
const helpServiceBase = under("HELP_SERVICE_URL", "");

export const useAccountClient = () => useApiClient(accountApiBase);
export const useMainClient = () => useApiClient(mainApiBase);
export const useInterviewClient = () => useApiClient(interviewServiceBase);
export const useHelpClient = () => useApiClient(helpServiceBase);

/** A plain client for the main backend's unauthenticated paths. */
export function createPublicMainClient(): AxiosInstance {
  const api = axios.create({
    headers: { "Content-Type": "application/json" },
  });
  api.interceptors.request.use((config) => {
    config.baseURL = publicMainApiBase();
    return config;
  });
  return api;
}

export function usePublicMainClient(): { api: AxiosInstance } {
  const api = useMemo(() => createPublicMainClient(), []);
  return { api };
}
