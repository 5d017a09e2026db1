import { useMemo } from "react";
import axios, {
  AxiosHeaders,
  type AxiosError,
  type AxiosInstance,
  type InternalAxiosRequestConfig,
} from "axios";
import { useCognito } from "@/hooks/signin/useCognito";
import { renewedToken } from "@/hooks/signin/renewedToken";
import { describeError } from "@/utils/describeError";
import { isJwtExpired } from "@/utils/jwt";
import {
  currentSession,
  renewalInFlight,
  renewIdToken,
  type RefreshSession,
} from "@/hooks/signin/tokenRenewal";

/** A base address, or a function that reads it from the page settings per request. */
export type BaseUrl = string | (() => string);

/** The `Authorization` value the services expect: no scheme word, just this prefix. */
export function authorizationFor(idToken: string): string {
  return `type=user_token;token=${idToken}`;
}

interface RetriableConfig extends InternalAxiosRequestConfig {
  _retry?: boolean;
}

function setAuthorization(config: InternalAxiosRequestConfig, token: string) {
  config.headers = AxiosHeaders.from(config.headers);
  config.headers.set("Authorization", authorizationFor(token));
}

/** A failure of the renewal, already reported by the request that started it. */
class RenewalFailure {
  constructor(readonly cause: unknown) {}
}

function renewed(
  renewal: ReturnType<typeof renewIdToken>,
  logText: string,
): Promise<string> {
  return renewedToken(renewal, logText).catch((error: unknown) => {
    throw new RenewalFailure(error);
  });
}

/**
 * An HTTP client for an authenticated service: each request carries the signed-in
 * user's id token, renewed first when it has expired; a 401 or 403 answer renews the
 * token once and sends the request again.
 */
export function createApiClient(
  baseURL: BaseUrl,
  refresh: RefreshSession,
): AxiosInstance {
  const api = axios.create({
    baseURL: typeof baseURL === "string" ? baseURL : undefined,
    headers: { "Content-Type": "application/json" },
  });

  api.interceptors.request.use(async (config) => {
    try {
      if (typeof baseURL === "function") config.baseURL = baseURL();
      const session = await currentSession();
      if (!session) throw new Error("No session found");
      const idToken = session.idToken ?? "";
      if (!isJwtExpired(idToken)) {
        setAuthorization(config, idToken);
        return config;
      }
      console.log("🔄 Token expired, attempting refresh...");
      const token = await renewed(
        renewIdToken(session, refresh, "Failed to refresh token"),
        "❌ Token refresh failed:",
      );
      setAuthorization(config, token);
      return config;
    } catch (error) {
      if (error instanceof RenewalFailure) throw error.cause;
      console.error("🚀 ~ Request interceptor error:", describeError(error));
      throw error;
    }
  });

  api.interceptors.response.use(undefined, async (error: AxiosError) => {
    const config = error?.config as RetriableConfig | undefined;
    const status = error?.response?.status;
    if (!config || (status !== 401 && status !== 403) || config._retry) {
      throw error;
    }
    try {
      const waiting = renewalInFlight();
      if (waiting) {
        // Sent again unmarked: a refusal of this attempt counts as a first one.
        await waiting;
        return await api(config);
      }
      config._retry = true;
      const session = await currentSession();
      if (!session) throw new Error("No session found for token refresh");
      await renewed(
        renewIdToken(session, refresh, "Failed to refresh token after 401/403"),
        "❌ Token refresh failed after 401/403:",
      );
      return await api(config);
    } catch (failure) {
      throw failure instanceof RenewalFailure ? failure.cause : failure;
    }
  });

  return api;
}

/** `createApiClient` for a component, renewing through the identity-provider hook. */
export function useApiClient(baseURL: BaseUrl): { api: AxiosInstance } {
  // Stable for the component's life, so the client (and its headers) is made once.
  const { refreshSession } = useCognito();
  const api = useMemo(
    () => createApiClient(baseURL, refreshSession),
    [baseURL, refreshSession],
  );
  return { api };
}
