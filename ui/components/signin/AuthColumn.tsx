import type { ReactNode } from "react";
import { Layout } from "@/components/layout/Layout";

/** The centred column that each sign-in page fills in the right half of the window. */
export function AuthColumn({ children }: { children: ReactNode }) {
  return (
    <Layout className="flex size-full flex-col items-center justify-center px-8 text-center text-white">
      {children}
    </Layout>
  );
}
