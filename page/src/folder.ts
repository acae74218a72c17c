// The active folder as the views show it: the display rows rebuilt from the
// entry list, the settings and the filter text; the selection over them; the
// tab's view. Each change here names the parts of the window it made stale.

import type { ActionId } from "./actions";
import { systemNameOrder } from "./collate";
import type { NameOrder } from "./collate";
import { buildRows } from "./listing";
import type { Run } from "./perform";
import { invalidate, ROW_PARTS, SELECTION_PARTS } from "./redraw";
import { select } from "./selection";
import type { SelectMode } from "./selection";
import { save, state, tab } from "./state";
import type { Settings } from "./settings";
import { isEntryRow } from "./types";
import type { TabView } from "./types";

let collation: NameOrder | null = null;

/** The file list's name collation, made once: it checks itself against the locale. */
function nameCollation(): NameOrder {
  return (collation ??= systemNameOrder());
}

export function rebuildRows(): void {
  const s = state.settings;
  state.rows = buildRows(state.entries, {
    filter: state.filter,
    showHidden: s.hidden,
    foldersFirst: s.foldersFirst,
    groupDate: s.groupDate,
    sorts: s.sorts,
    info: state.info,
    order: nameCollation(),
    nowMs: Date.now(),
  });
}

/** A new filter text redraws the rows and what counts them, nothing else. */
export function setFilter(text: string, { fromTop = false } = {}): void {
  state.filter = text;
  if (fromTop) state.listTop++;
  rebuildRows();
  invalidate(...ROW_PARTS);
}

type RowSetting = "sorts" | "hidden" | "foldersFirst" | "groupDate";

/** A setting that shapes the rows changed: persist it and rebuild them. */
export function changeRowSetting<K extends RowSetting>(key: K, value: Settings[K]): void {
  state.settings[key] = value;
  save(key);
  rebuildRows();
  invalidate(...ROW_PARTS, "viewbar", "header");
}

export function setView(view: TabView): void {
  tab().view = view;
  invalidate("viewbar", "rows", "projects", "empty");
}

// --- selection ---------------------------------------------------------------------

export function selectRow(index: number, mode: SelectMode): boolean {
  const t = tab();
  const next = select(state.rows, t, index, mode);
  if (!next) return false;
  t.sel = next.sel;
  t.anchor = next.anchor;
  t.cursor = next.cursor;
  invalidate(...SELECTION_PARTS);
  return true;
}

/** Selects every entry row shown; the anchor and cursor stay. */
export function selectAll(): void {
  tab().sel = new Set(state.rows.filter(isEntryRow).map((r) => r.entry.path));
  invalidate(...SELECTION_PARTS);
}

export function clearSelection(): void {
  tab().sel = new Set();
  invalidate(...SELECTION_PARTS);
}

/** The runs of the actions that change how the folder is shown. */
export const folderActions: Partial<Record<ActionId, Run>> = {
  selectAll,
  clearSelection,
  toggleHidden: () => changeRowSetting("hidden", !state.settings.hidden),
  groupByDate: () => changeRowSetting("groupDate", !state.settings.groupDate),
  projectsView: () => setView("projects"),
  filesView: () => setView("files"),
  sortModified: () => changeRowSetting("sorts", [{ key: "modified", dir: -1 }]),
  sortName: () => changeRowSetting("sorts", [{ key: "name", dir: 1 }]),
  sortSize: () => changeRowSetting("sorts", [{ key: "size", dir: -1 }]),
};
