import { createFileRoute } from "@tanstack/react-router";
import { SignOutButton } from "@/components/signin/SignOutButton";
import { GlassLayout } from "@/components/layout/GlassLayout";
import { Layout } from "@/components/layout/Layout";
import { UserCard } from "@/components/profile/UserCard";

export const Route = createFileRoute("/(app)/profile/")({
  component: ProfilePage,
});

function ProfilePage() {
  return (
    <Layout className="flex size-full flex-col gap-4 p-4">
      <UserCard />
      <GlassLayout className="flex h-14 items-center justify-end rounded-2xl px-4">
        <SignOutButton />
      </GlassLayout>
    </Layout>
  );
}
