import { Pagination } from "flowbite-react";

// The library's layout with the page's purple colours in place of its own.
const PURPLE_THEME = {
  pages: {
    base: "inline-flex items-center -space-x-px",
    showIcon: "inline-flex items-center gap-1",
    previous: {
      base: "ml-0 rounded-l-lg border border-purple-500/40 bg-purple-500/10 px-3 py-2 leading-tight text-purple-100 enabled:hover:bg-purple-500/30",
      icon: "h-5 w-5",
    },
    next: {
      base: "rounded-r-lg border border-purple-500/40 bg-purple-500/10 px-3 py-2 leading-tight text-purple-100 enabled:hover:bg-purple-500/30",
      icon: "h-5 w-5",
    },
    selector: {
      base: "w-12 border border-purple-500/40 bg-purple-500/10 py-2 leading-tight text-purple-100 enabled:hover:bg-purple-500/30",
      active: "bg-purple-600 text-white hover:bg-purple-600",
      disabled: "cursor-not-allowed opacity-50",
    },
  },
};

export function SessionsPager({
  currentPage,
  totalPages,
  onPageChange,
}: {
  currentPage: number;
  totalPages: number;
  onPageChange: (page: number) => void;
}) {
  return (
    <Pagination
      aria-label="Session pages"
      showIcons
      currentPage={currentPage}
      totalPages={totalPages}
      onPageChange={onPageChange}
      theme={PURPLE_THEME}
    />
  );
}
