import { useMutation } from "@tanstack/react-query";
import { usePublicMainClient } from "./clients";

/** The main backend's answer to the e-mail check. */
export interface EmailCheckAnswer {
  result?: boolean;
  error?: unknown;
  message?: string;
  exists?: boolean;
}

/** The e-mail existence check of the sign-in page. */
export function useAuthApi() {
  const { api } = usePublicMainClient();

  const checkEmailIfExist = useMutation({
    mutationFn: async (email: string): Promise<EmailCheckAnswer> => {
      if (!email) return { exists: false };
      const response = await api.post<EmailCheckAnswer>("/user/check", {
        email,
      });
      console.log("🚀 ~ checkEmailExists ~ response:", {
        status: response.status,
        data: response.data,
      });
      return response.data;
    },
  });

  return { checkEmailIfExist };
}
