// The status bar under the list.

import { escapeHtml } from "../escape";
import { later } from "../later";
import { selectedEntries, state, tab } from "../state";
import { statusItems } from "../statusline";
import { isEntryRow } from "../types";
import { el } from "./dom";

export function drawStatus(): void {
  const bar = el("status");
  if (state.loading) {
    bar.innerHTML = "<span>Loading…</span>";
    return;
  }
  const shown = state.rows.reduce((n, r) => (isEntryRow(r) ? n + 1 : n), 0);
  const items = statusItems(shown, state.entries, selectedEntries(), tab().sel.size, state.clipboard);
  let html = items.map((t) => `<span>${escapeHtml(t)}</span>`).join("");
  if (state.pendingUpdate) {
    html += `<button id="doUpdate" class="upd">Update to ${escapeHtml(state.pendingUpdate.version)} and restart</button>`;
  }
  bar.innerHTML = html;
}

export function attachStatus(): void {
  el("status").addEventListener("click", (e) => {
    if ((e.target as Element).closest("#doUpdate")) later.startUpdate?.();
  });
}
