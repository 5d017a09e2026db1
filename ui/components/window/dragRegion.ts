/**
 * Marks an element as a handle for moving the borderless window: the shell starts a
 * window drag when the element itself is pressed and toggles maximise on double click.
 */
export const dragRegion = { "data-tavik-drag-region": "" } as const;
