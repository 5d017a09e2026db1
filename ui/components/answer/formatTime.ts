import dayjs from "dayjs";

/** A chat footer's time: local "YYYY-MM-DD HH:mm"; the current time when absent. */
export function formatChatTime(time?: Date | string | number): string {
  return dayjs(time).format("YYYY-MM-DD HH:mm");
}
