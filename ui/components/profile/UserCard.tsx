import { HiUser } from "react-icons/hi2";
import { ErrorAlert } from "@/components/layout/ErrorAlert";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { useAccountApi } from "@/hooks/api/useAccountApi";
import { formatDate } from "@/utils/formatDate";

export function UserCard() {
  const { userDetails } = useAccountApi();
  const user = userDetails.data;
  const joined = formatDate(user?.createdAt, "YYYY-MM-DD");

  return (
    <GlassLayout
      data-testid="user-card"
      className="flex size-60 flex-col items-center justify-center gap-2 rounded-2xl bg-purple-500/10 p-4 shadow-xl"
    >
      {userDetails.isLoading ? (
        <span className="loading loading-spinner text-purple-300" />
      ) : userDetails.error ? (
        <ErrorAlert error={userDetails.error} />
      ) : user ? (
        <>
          <span className="flex size-20 items-center justify-center rounded-full bg-gradient-to-br from-purple-500 to-blue-500">
            <HiUser className="size-10 text-white" aria-hidden />
          </span>
          <p className="text-lg font-semibold text-white">
            {`${user.first_name ?? ""} ${user.last_name ?? ""}`}
          </p>
          <p className="text-xs text-white">{user.email}</p>
          {joined ? (
            <p className="text-xs text-gray-400">{`Joined ${joined}`}</p>
          ) : null}
        </>
      ) : null}
    </GlassLayout>
  );
}
