import { createFileRoute } from "@tanstack/react-router";
import { SignInPage } from "@/components/signin/SignInPage";

export const Route = createFileRoute("/auth/step2/")({ component: SignInPage });
