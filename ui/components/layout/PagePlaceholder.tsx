import { Layout } from "./Layout";

/** Stands in for a page that is not built yet, so navigation can be exercised. */
export function PagePlaceholder({ title }: { title: string }) {
  return (
    <Layout className="flex size-full items-center justify-center">
      <h2 className="text-2xl font-semibold text-white">{title}</h2>
    </Layout>
  );
}
