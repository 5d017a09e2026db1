export const PAGE_SIZE = 10;

/** Pages needed for `total` sessions; an absent or zero total still makes one page. */
export function pageCount(total: number | undefined): number {
  return total ? Math.ceil(total / PAGE_SIZE) : 1;
}

/** The skip of a 1-based page. */
export function pageSkip(page: number): number {
  return (page - 1) * PAGE_SIZE;
}
