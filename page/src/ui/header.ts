// The column header: one button per column; a click sorts by it, Shift+click
// adds it as a further sort key.

import { escapeHtml } from "../escape";
import { changeRowSetting } from "../folder";
import { clickHeader, headerLabel } from "../sortkeys";
import { state } from "../state";
import type { SortField } from "../types";
import type { View } from "../views";
import { el } from "./dom";

const COLUMNS: SortField[] = ["name", "project", "modified", "type", "size"];

function drawHeader(): void {
  const sorts = state.settings.sorts;
  el("thead").innerHTML = COLUMNS.map(
    (key) =>
      `<button data-key="${key}" class="h-${key}${sorts[0].key === key ? " s" : ""}" ` +
      `title="Click to sort, Shift+click to add a sort key">${escapeHtml(headerLabel(sorts, key))}</button>`,
  ).join("");
}

export const headerView: View = {
  draws: { header: drawHeader },
  wire() {
    el("thead").addEventListener("click", (e) => {
      const button = (e.target as Element).closest<HTMLElement>("[data-key]");
      if (!button) return;
      changeRowSetting("sorts", clickHeader(state.settings.sorts, button.dataset.key as SortField, e.shiftKey));
    });
  },
};
