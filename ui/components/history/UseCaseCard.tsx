export function UseCaseCard({ content }: { content: string }) {
  return (
    <div className="flex max-h-96 w-full shrink-0 flex-col items-center gap-2 overflow-hidden rounded-xl bg-purple-500/20 p-4 shadow-lg">
      <h3 className="font-bold text-purple-300">Use Case</h3>
      <p className="w-2/3 overflow-y-auto text-center break-words whitespace-pre-wrap text-white">
        {content}
      </p>
    </div>
  );
}
