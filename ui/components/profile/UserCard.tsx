import dayjs from "dayjs";
import { HiUser } from "react-icons/hi2";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { useAccountApi } from "@/hooks/api/useAccountApi";

export function UserCard() {
  const { userDetails } = useAccountApi();
  const user = userDetails.data;

  return (
    <GlassLayout
      data-testid="user-card"
      className="flex size-60 flex-col items-center justify-center gap-2 rounded-2xl bg-purple-500/10 p-4 shadow-xl"
    >
      {userDetails.isLoading ? (
        <span className="loading loading-spinner text-purple-300" />
      ) : user ? (
        <>
          <span className="flex size-20 items-center justify-center rounded-full bg-gradient-to-br from-purple-500 to-blue-500">
            <HiUser className="size-10 text-white" aria-hidden />
          </span>
          <p className="text-lg font-semibold text-white">
            {`${user.first_name ?? ""} ${user.last_name ?? ""}`}
          </p>
          <p className="text-xs text-white">{user.email}</p>
          <p className="text-xs text-gray-400">
            {`Joined ${dayjs(user.createdAt).format("YYYY-MM-DD")}`}
          </p>
        </>
      ) : null}
    </GlassLayout>
  );
}
