// The filter box in the toolbar: typing narrows the list at once; Escape,
// ArrowDown and Enter hand the keyboard back to the list.

import { selectRow, setFilter } from "../folder";
import { icon } from "../icons";
import { openEntry } from "../nav";
import { selectedEntries, state, tab } from "../state";
import { isEntryRow } from "../types";
import type { View } from "../views";
import { el } from "./dom";

function drawFilter(): void {
  const box = el<HTMLInputElement>("filter");
  if (box.value !== state.filter) box.value = state.filter;
}

function wireFilter(): void {
  el("filterIco").innerHTML = icon("search", 15);
  const box = el<HTMLInputElement>("filter");
  box.addEventListener("input", () => setFilter(box.value, { fromTop: true }));
  box.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      box.value = "";
      setFilter("");
      el("list").focus();
    } else if (e.key === "ArrowDown" || e.key === "Enter") {
      e.preventDefault();
      el("list").focus();
      if (tab().sel.size > 0) return;
      const first = state.rows.findIndex(isEntryRow);
      if (first < 0) return;
      selectRow(first, "set");
      const [entry] = selectedEntries();
      if (e.key === "Enter" && entry) void openEntry(entry);
    }
  });
}

export const filterView: View = {
  draws: { filter: drawFilter },
  wire: wireFilter,
  actions: {
    focusFilter() {
      const box = el<HTMLInputElement>("filter");
      box.focus();
      box.select();
    },
  },
};
