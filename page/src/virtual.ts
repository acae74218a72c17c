// The arithmetic of the virtual list: which rows exist in the document for a
// scroll offset, and where to scroll so a row is in view.

export const ROW_HEIGHT = 32;
export const OVERSCAN = 10;

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  end: number;
}

export function rowWindow(scrollTop: number, height: number, count: number): RowWindow {
  const h = height || 800;
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + h) / ROW_HEIGHT) + OVERSCAN);
  return { first, end: Math.max(first, end) };
}

/** The scroll offset that brings row `index` into view, or null when it is in view. */
export function scrollFor(index: number, scrollTop: number, height: number): number | null {
  const top = index * ROW_HEIGHT;
  if (top < scrollTop) return top;
  if (top + ROW_HEIGHT > scrollTop + height) return top + ROW_HEIGHT - height;
  return null;
}

export function pageRows(height: number): number {
  return Math.floor(height / ROW_HEIGHT);
}
