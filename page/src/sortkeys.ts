// The list of sort keys as the user edits it: column header clicks (Shift
// adds a key), the header texts with their arrows and positions, and the
// sort chips of the view bar.

import type { SortField, SortKey } from "./types";

export const DEFAULT_DIR: Record<SortField, 1 | -1> = { name: 1, type: 1, modified: -1, size: -1, project: -1 };

export const HEADER_TEXT: Record<SortField, string> = {
  name: "Name",
  project: "Project / Git",
  modified: "Modified",
  type: "Type",
  size: "Size",
};

export const CHIP_NAME: Record<SortField, string> = {
  name: "Name",
  modified: "Modified",
  size: "Size",
  type: "Type",
  project: "Git",
};

/** The sort list after a header click on `key`, with or without Shift. */
export function clickHeader(sorts: SortKey[], key: SortField, shift: boolean): SortKey[] {
  const at = sorts.findIndex((s) => s.key === key);
  if (shift) {
    if (at >= 0) return sorts.map((s, i) => (i === at ? { key, dir: s.dir === 1 ? -1 : 1 } : s));
    return [...sorts, { key, dir: DEFAULT_DIR[key] }];
  }
  if (at === 0) return [{ key, dir: sorts[0].dir === 1 ? -1 : 1 }];
  return [{ key, dir: DEFAULT_DIR[key] }];
}

const arrow = (dir: 1 | -1) => (dir === 1 ? "↑" : "↓");

/** A header button's text: "Modified ↓2" for a descending second key. */
export function headerLabel(sorts: SortKey[], key: SortField): string {
  const at = sorts.findIndex((s) => s.key === key);
  if (at < 0) return HEADER_TEXT[key];
  return `${HEADER_TEXT[key]} ${arrow(sorts[at].dir)}${sorts.length > 1 ? at + 1 : ""}`;
}

export interface Chip {
  lead: "Sort" | "then";
  name: string;
  arrow: string;
  removable: boolean;
}

export function chips(sorts: SortKey[]): Chip[] {
  return sorts.map((s, i) => ({
    lead: i === 0 ? "Sort" : "then",
    name: CHIP_NAME[s.key],
    arrow: arrow(s.dir),
    removable: sorts.length > 1,
  }));
}

/** The list without key `index`; the last remaining key stays. */
export function removeKey(sorts: SortKey[], index: number): SortKey[] {
  if (sorts.length <= 1) return sorts;
  return sorts.filter((_, i) => i !== index);
}
