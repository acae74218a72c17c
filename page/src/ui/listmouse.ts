// The mouse on the file list: pressing any button selects (Shift for a
// range, Ctrl for a toggle), a double-click opens, a middle click opens a
// folder in a new tab. The web view's own context menu never shows over the list; the file
// list's menu comes with the file flows, which listen for it themselves.

import { clearSelection, selectRow } from "../folder";
import { openEntry, openTab } from "../nav";
import { state, tab } from "../state";
import { isEntryRow } from "../types";
import type { Entry } from "../types";
import type { View } from "../views";
import { el } from "./dom";

/** The entry row under an event's target, with its display-row index. */
export function rowAt(target: EventTarget | null): { index: number; entry: Entry } | null {
  const row = (target as Element | null)?.closest?.<HTMLElement>(".row[data-i]");
  if (!row) return null;
  const index = Number(row.dataset.i);
  const display = state.rows[index];
  return isEntryRow(display) ? { index, entry: display.entry } : null;
}

/**
 * A plain press on a row of a selection of several: the selection stays
 * until the release, so a drag started by the press carries all of it; a
 * release without a drag then selects the row alone.
 */
let collapseOnRelease: number | null = null;

export const listMouseView: View = {
  wire() {
    const list = el("list");
    list.addEventListener("mousedown", (e) => {
      const hit = rowAt(e.target);
      collapseOnRelease = null;
      if (e.button === 1) e.preventDefault();
      // A text selection elsewhere (the preview) is not what the keys act on now.
      if (e.button === 0) window.getSelection()?.removeAllRanges();
      if (!hit) {
        if (e.button === 0 && tab().sel.size > 0) clearSelection();
        return;
      }
      const selected = tab().sel.has(hit.entry.path);
      if (e.button === 2 && selected) return;
      const mode = e.shiftKey ? "range" : e.ctrlKey || e.metaKey ? "toggle" : "set";
      if (mode === "set" && e.button === 0 && selected && tab().sel.size > 1) {
        collapseOnRelease = hit.index;
        return;
      }
      selectRow(hit.index, mode);
    });
    list.addEventListener("mouseup", (e) => {
      const index = collapseOnRelease;
      collapseOnRelease = null;
      if (index !== null && e.button === 0) selectRow(index, "set");
    });
    list.addEventListener("dragstart", () => {
      collapseOnRelease = null;
    });
    list.addEventListener("dblclick", (e) => {
      const hit = rowAt(e.target);
      if (hit && e.button === 0) void openEntry(hit.entry);
    });
    list.addEventListener("auxclick", (e) => {
      if (e.button !== 1) return;
      const hit = rowAt(e.target);
      if (hit?.entry.is_dir && tab().loc.kind !== "ssh") void openTab({ kind: "local", path: hit.entry.path });
    });
    list.addEventListener("contextmenu", (e) => e.preventDefault());
  },
};
