import { useQuery } from "@tanstack/react-query";
import axios from "axios";
import { checkedAnswer } from "@/utils/checkedAnswer";
import {
  ACCOUNT_SERVICE,
  USER_SERVICE,
  accountSettingsAnswerSchema,
  loginUserAnswerSchema,
  loginWorkspacesAnswerSchema,
  type AccountSettings,
  type UserDetails,
  type Workspace,
} from "./accountAnswers";
import {
  accountApiBase,
  mainApiBase,
  useAccountClient,
  useMainClient,
} from "./clients";
import { authorizationFor } from "./useApiClient";

export type { AccountSettings, UserDetails, Workspace };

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
  const { data } = await axios.get<unknown>(
    `${accountApiBase()}/user-account/settings`,
    { headers: headersFor(idToken) },
  );
  return checkedAnswer(accountSettingsAnswerSchema, data, ACCOUNT_SERVICE)
    .result?.user_id;
}

/** The user's workspaces, asked directly like `getUserId`. */
export async function getUserWorkspaces(
  idToken: string,
): Promise<Workspace[] | undefined> {
  const { data } = await axios.post<unknown>(
    `${mainApiBase()}/login`,
    undefined,
    { headers: headersFor(idToken) },
  );
  const answer = checkedAnswer(loginWorkspacesAnswerSchema, data, USER_SERVICE);
  return answer.result?.user_data.workspaces ?? undefined;
}

/** The signed-in user's account data, and the two look-ups of the sign-in page. */
export function useAccountApi() {
  const { api: accountApi } = useAccountClient();
  const { api: mainApi } = useMainClient();

  const userSettings = useQuery({
    queryKey: ["user-settings"],
    queryFn: async (): Promise<AccountSettings | null> => {
      const { data } = await accountApi.get<unknown>("/user-account/settings");
      return (
        checkedAnswer(accountSettingsAnswerSchema, data, ACCOUNT_SERVICE)
          .result ?? null
      );
    },
  });

  const userDetails = useQuery({
    queryKey: ["user-details"],
    queryFn: async (): Promise<UserDetails> => {
      const { data } = await mainApi.post<unknown>("/login");
      return checkedAnswer(loginUserAnswerSchema, data, USER_SERVICE).result
        .user_data;
    },
  });

  return { userSettings, userDetails, getUserId, getUserWorkspaces };
}
