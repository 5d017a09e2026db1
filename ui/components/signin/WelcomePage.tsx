import { useNavigate } from "@tanstack/react-router";
import { HiArrowRight } from "react-icons/hi2";
import { AuthButton } from "./AuthButton";
import { AuthColumn } from "./AuthColumn";
import { AuthPanel } from "./AuthPanel";
import { SupportLine } from "./SupportLine";
import { WelcomeHeading } from "./WelcomeHeading";

export function WelcomePage() {
  const navigate = useNavigate();
  return (
    <AuthColumn>
      <WelcomeHeading />
      <AuthPanel>
        <AuthButton onClick={() => void navigate({ to: "/auth/step2" })}>
          Get Started
          <HiArrowRight className="size-5" aria-hidden />
        </AuthButton>
        <SupportLine />
      </AuthPanel>
    </AuthColumn>
  );
}
