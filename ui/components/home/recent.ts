/** The home page lists the first five sessions of each kind. */
export const RECENT_LIMIT = 5;

export const RECENT_DATE_FORMAT = "MMM DD, YYYY [at] h:mm A";
