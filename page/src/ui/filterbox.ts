// The filter box in the toolbar: typing narrows the list at once; Escape,
// ArrowDown and Enter hand the keyboard back to the list.

import { icon } from "../icons";
import { state, tab } from "../state";
import { isEntryRow } from "../types";
import { el } from "./dom";
import { renderPass, selectRow } from "./render";
import { scrollListTo } from "./rows";

export function clearFilter(): void {
  el<HTMLInputElement>("filter").value = "";
}

export function attachFilter(openFirst: () => void): void {
  el("filterIco").innerHTML = icon("search", 15);
  const box = el<HTMLInputElement>("filter");
  box.addEventListener("input", () => {
    scrollListTo(0);
    renderPass();
  });
  box.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      box.value = "";
      renderPass();
      el("list").focus();
    } else if (e.key === "ArrowDown" || e.key === "Enter") {
      e.preventDefault();
      el("list").focus();
      if (tab().sel.size > 0) return;
      const first = state.rows.findIndex(isEntryRow);
      if (first < 0) return;
      selectRow(first, "set");
      if (e.key === "Enter") openFirst();
    }
  });
}
