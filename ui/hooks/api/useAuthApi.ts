import { useMutation } from "@tanstack/react-query";
import { checkedAnswer } from "@/utils/checkedAnswer";
import {
  USER_SERVICE,
  emailCheckAnswerSchema,
  type EmailCheckAnswer,
} from "./accountAnswers";
import { usePublicMainClient } from "./clients";

export type { EmailCheckAnswer };

/** The e-mail existence check of the sign-in page. */
export function useAuthApi() {
  const { api } = usePublicMainClient();

  const checkEmailIfExist = useMutation({
    mutationFn: async (email: string): Promise<EmailCheckAnswer> => {
      if (!email) return { exists: false };
      const response = await api.post<unknown>("/user/check", {
        email,
      });
      console.log("🚀 ~ checkEmailExists ~ response:", {
        status: response.status,
        data: response.data,
      });
      return checkedAnswer(emailCheckAnswerSchema, response.data, USER_SERVICE);
    },
  });

  return { checkEmailIfExist };
}
