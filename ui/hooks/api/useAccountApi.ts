import { useQuery } from "@tanstack/react-query";
import axios from "axios";
import {
  accountApiBase,
  mainApiBase,
  useAccountClient,
  useMainClient,
} from "./clients";
import { authorizationFor } from "./useApiClient";

export interface Workspace {
  id: number;
  [key: string]: unknown;
}

/** The signed-in user as the main backend's `/login` describes them. */
export interface UserDetails {
  first_name?: string;
  last_name?: string;
  email?: string;
  createdAt?: string;
  workspaces?: Workspace[];
  [key: string]: unknown;
}

export interface AccountSettings {
  user_id?: string | number;
  [key: string]: unknown;
}

interface LoginAnswer {
  result?: { user_data?: UserDetails };
}

function headersFor(idToken: string) {
  return {
    "Content-Type": "application/json",
    Authorization: authorizationFor(idToken),
  };
}

/**
 * The user's id in the account API, asked with a token that is not stored yet (the
 * sign-in page asks before it writes the session), so no client step runs.
 */
export async function getUserId(
  idToken: string,
): Promise<AccountSettings["user_id"] | undefined> {
  const { data } = await axios.get<{ result?: AccountSettings }>(
    `${accountApiBase()}/user-account/settings`,
    { headers: headersFor(idToken) },
  );
  return data?.result?.user_id;
}

/** The user's workspaces, asked directly like `getUserId`. */
export async function getUserWorkspaces(
  idToken: string,
): Promise<Workspace[] | undefined> {
  const { data } = await axios.post<LoginAnswer>(
    `${mainApiBase()}/login`,
    undefined,
    { headers: headersFor(idToken) },
  );
  if (!data?.result) return undefined;
  const user = data.result.user_data;
  if (!user) throw new Error("The sign-in answer holds no user data");
  return user.workspaces;
}

/** The signed-in user's account data, and the two look-ups of the sign-in page. */
export function useAccountApi() {
  const { api: accountApi } = useAccountClient();
  const { api: mainApi } = useMainClient();

  const userSettings = useQuery({
    queryKey: ["user-settings"],
    queryFn: async (): Promise<AccountSettings | null> => {
      const { data } = await accountApi.get<{ result?: AccountSettings }>(
        "/user-account/settings",
      );
      return data?.result ?? null;
    },
  });

  const userDetails = useQuery({
    queryKey: ["user-details"],
    queryFn: async (): Promise<UserDetails | null> => {
      const { data } = await mainApi.post<LoginAnswer>("/login");
      return data?.result?.user_data ?? null;
    },
  });

  return { userSettings, userDetails, getUserId, getUserWorkspaces };
}
