// The status bar under the list.

import { labelOf } from "../actions";
import { escapeHtml } from "../escape";
import { perform } from "../perform";
import { selectedEntries, state, tab } from "../state";
import { statusItems } from "../status";
import { isEntryRow } from "../types";
import type { View } from "../views";
import { el } from "./dom";
import { shownVersion } from "../updates";

function drawStatus(): void {
  const bar = el("status");
  if (state.loading) {
    bar.innerHTML = "<span>Loading…</span>";
    return;
  }
  const shown = state.rows.reduce((n, r) => (isEntryRow(r) ? n + 1 : n), 0);
  const items = statusItems(shown, state.entries, selectedEntries(), tab().sel.size, state.clipboard);
  let html = items.map((t) => `<span>${escapeHtml(t)}</span>`).join("");
  if (state.pendingUpdate) {
    const label = labelOf("startUpdate", state.platform, shownVersion(state.pendingUpdate.version));
    html += `<button id="doUpdate" class="upd">${escapeHtml(label)}</button>`;
  }
  bar.innerHTML = html;
}

export const statusView: View = {
  draws: { status: drawStatus },
  wire() {
    el("status").addEventListener("click", (e) => {
      if ((e.target as Element).closest("#doUpdate")) perform("startUpdate");
    });
  },
};
