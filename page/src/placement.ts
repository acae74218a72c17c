// Geometry and text ranges of the popup menu, the dialog and the breadcrumb
// bar: where a menu opens so it stays inside the window, which part of a name
// the dialog preselects, and how many crumbs fold away so the rest fit.

export const MENU_MARGIN = 8;

export function menuPosition(
  x: number,
  y: number,
  menuWidth: number,
  menuHeight: number,
  windowWidth: number,
  windowHeight: number,
): { left: number; top: number } {
  // Never past the top-left corner either, for a menu taller than the window.
  return {
    left: Math.max(0, Math.min(x, windowWidth - menuWidth - MENU_MARGIN)),
    top: Math.max(0, Math.min(y, windowHeight - menuHeight - MENU_MARGIN)),
  };
}

/** The preselected range of an initial text: a file name without its extension. */
export function nameSelection(text: string): [number, number] {
  const dot = text.lastIndexOf(".");
  return dot > 0 ? [0, dot] : [0, text.length];
}

/**
 * How many leading crumbs fold into the ellipsis crumb so that the others fit
 * in `room`. `widths` are the crumbs' widths, each with the separator before
 * it; `ellipsis` is the ellipsis crumb's. The current folder's crumb always
 * stays, cut if even it alone is too wide.
 */
export function foldedCrumbs(widths: readonly number[], room: number, ellipsis: number): number {
  const total = widths.reduce((sum, w) => sum + w, 0);
  if (total <= room || widths.length < 2) return 0;
  let used = ellipsis + widths[widths.length - 1];
  let kept = 1;
  while (kept < widths.length - 1 && used + widths[widths.length - 1 - kept] <= room) {
    used += widths[widths.length - 1 - kept];
    kept++;
  }
  return widths.length - kept;
}
