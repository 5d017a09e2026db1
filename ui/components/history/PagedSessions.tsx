import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { GlassLayout } from "@/components/layout/GlassLayout";
import type { SessionListQuery } from "@/hooks/sessions/sessionQueries";
import type { SessionKind } from "@/hooks/sessions/sessionTypes";
import { skippedRowsText } from "@/utils/checkedAnswer";
import { PAGE_SIZE, pageCount, pageSkip } from "./paging";
import { SessionList } from "./SessionList";
import { SessionsPager } from "./SessionsPager";

/** One kind's history: a list of ten per page, with a pager when there is more. */
export function PagedSessions({
  listQuery,
  kind,
}: {
  listQuery: SessionListQuery;
  kind: SessionKind;
}) {
  const [page, setPage] = useState(1);
  const { data, isLoading, error } = useQuery(
    listQuery(pageSkip(page), PAGE_SIZE),
  );
  const totalPages = pageCount(data?.total_sessions);
  const showPager =
    Boolean(data) && (data?.total_sessions ?? 0) > 0 && totalPages > 1;

  return (
    <>
      <GlassLayout className="min-h-0 flex-1 rounded-2xl p-4">
        <SessionList
          sessions={data?.sessions ?? []}
          skippedText={skippedRowsText(data?.skipped ?? 0, "session")}
          isLoading={isLoading}
          error={error}
          kind={kind}
        />
      </GlassLayout>
      {showPager ? (
        <GlassLayout className="flex justify-center rounded-2xl p-2">
          <SessionsPager
            currentPage={page}
            totalPages={totalPages}
            onPageChange={setPage}
          />
        </GlassLayout>
      ) : null}
    </>
  );
}
