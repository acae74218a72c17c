// Geometry and text ranges of the popup menu and the dialog: where a menu
// opens so it stays inside the window, and which part of a name the dialog
// preselects.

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
