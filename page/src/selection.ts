// Selection over the display rows: set, toggle and range selection (heading
// rows never count), and where keyboard movement lands.

import { isEntryRow } from "./types";
import type { DisplayRow } from "./types";

export type SelectMode = "set" | "toggle" | "range";

export interface SelectionState {
  sel: Set<string>;
  anchor: number;
  cursor: number | null;
}

/** The tab's selection after selecting row `index`; null for a heading row. */
export function select(rows: DisplayRow[], state: SelectionState, index: number, mode: SelectMode): SelectionState | null {
  const row = rows[index];
  if (!isEntryRow(row)) return null;
  const path = row.entry.path;
  if (mode === "set") return { sel: new Set([path]), anchor: index, cursor: index };
  if (mode === "toggle") {
    const sel = new Set(state.sel);
    if (sel.has(path)) sel.delete(path);
    else sel.add(path);
    return { sel, anchor: index, cursor: index };
  }
  const from = state.anchor === -1 ? index : state.anchor;
  const [lo, hi] = from <= index ? [from, index] : [index, from];
  const sel = new Set<string>();
  for (let i = lo; i <= hi; i++) {
    const r = rows[i];
    if (isEntryRow(r)) sel.add(r.entry.path);
  }
  return { sel, anchor: state.anchor, cursor: index };
}

/** The keys of keyboard movement (Shift extends the range). */
export const MOVE_KEYS = ["ArrowDown", "ArrowUp", "Home", "End", "PageDown", "PageUp"] as const;

export type MoveKey = (typeof MOVE_KEYS)[number];

/** The row keyboard movement lands on, or null when it leaves the rows. */
export function moveTarget(rows: DisplayRow[], state: Pick<SelectionState, "anchor" | "cursor">, key: MoveKey, page: number): number | null {
  if (rows.length === 0) return null;
  const start = state.cursor ?? (state.anchor !== -1 ? state.anchor : -1);
  const last = rows.length - 1;
  let target =
    key === "Home" ? 0
    : key === "End" ? last
    : key === "ArrowDown" ? start + 1
    : key === "ArrowUp" ? start - 1
    : key === "PageDown" ? start + page
    : start - page;
  const clamped = target < 0 || target > last;
  target = Math.max(0, Math.min(last, target));
  const step = key === "ArrowUp" || key === "PageUp" || key === "End" ? -1 : 1;
  const found = nearestEntry(rows, target, step);
  // A page (or step) past the top that lands on the first heading means the
  // first entry, not nothing; only a step from the first entry stays put.
  return found ?? (clamped ? nearestEntry(rows, target, -step as 1 | -1) : null);
}

function nearestEntry(rows: DisplayRow[], from: number, step: number): number | null {
  for (let i = from; i >= 0 && i < rows.length; i += step) if (isEntryRow(rows[i])) return i;
  return null;
}
