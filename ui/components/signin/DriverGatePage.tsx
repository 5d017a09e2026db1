import { useEffect, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { MacService } from "@/services/macos";
import { AuthButton } from "./AuthButton";
import { AuthColumn } from "./AuthColumn";
import { AuthPanel } from "./AuthPanel";
import { SupportLine } from "./SupportLine";
import { WelcomeHeading } from "./WelcomeHeading";

/** Before sign-in on macOS: makes sure the loopback audio driver is installed. */
export function DriverGatePage() {
  const navigate = useNavigate();
  const [installed, setInstalled] = useState(false);

  useEffect(() => {
    let live = true;
    void MacService.isBlackholeInstalled().then((answer) => {
      if (live && answer === true) void navigate({ to: "/auth/step1" });
    });
    return () => {
      live = false;
    };
  }, [navigate]);

  async function onClick() {
    if (installed) {
      await navigate({ to: "/auth/step2" });
      return;
    }
    await MacService.installBlackhole();
    const answer = await MacService.isBlackholeInstalled();
    console.log("blackhole installed", answer);
    if (answer === true) await navigate({ to: "/auth/step2" });
    setInstalled(answer ?? false);
  }

  return (
    <AuthColumn>
      <WelcomeHeading />
      <AuthPanel>
        <AuthButton onClick={() => void onClick()}>
          {installed ? "Get Started" : "Install Blackhole"}
        </AuthButton>
        <SupportLine />
      </AuthPanel>
    </AuthColumn>
  );
}
