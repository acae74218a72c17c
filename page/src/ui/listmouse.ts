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

export const listMouseView: View = {
  wire() {
    const list = el("list");
    list.addEventListener("mousedown", (e) => {
      const hit = rowAt(e.target);
      if (e.button === 1) e.preventDefault();
      if (!hit) {
        if (e.button === 0 && tab().sel.size > 0) clearSelection();
        return;
      }
      if (e.button === 2 && tab().sel.has(hit.entry.path)) return;
      selectRow(hit.index, e.shiftKey ? "range" : e.ctrlKey || e.metaKey ? "toggle" : "set");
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
