// The view bar: the Files/Projects switch, the sort chips and the three
// check boxes that are settings.

import { escapeHtml } from "../escape";
import { save, state, tab } from "../state";
import { chips, removeKey } from "../sortkeys";
import type { View } from "../types";
import { el } from "./dom";
import { renderPass } from "./render";

export function drawChips(): void {
  el("sortChips").innerHTML = chips(state.settings.sorts)
    .map(
      (c, i) =>
        `<span class="chip">${c.lead} <b>${escapeHtml(c.name)}</b> ${c.arrow}` +
        (c.removable ? `<button class="rm" data-rm="${i}" title="Remove">✕</button>` : "") +
        "</span>",
    )
    .join("");
}

export function drawViewSwitch(): void {
  for (const button of el("viewSeg").querySelectorAll<HTMLElement>("button")) {
    button.classList.toggle("on", button.dataset.view === tab().view);
  }
}

/** The check boxes show the settings (at start, and after palette commands). */
export function syncChecks(): void {
  el<HTMLInputElement>("groupDate").checked = state.settings.groupDate;
  el<HTMLInputElement>("showHidden").checked = state.settings.hidden;
  el<HTMLInputElement>("foldersFirst").checked = state.settings.foldersFirst;
}

export function attachViewbar(): void {
  el("viewSeg").addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-view]");
    if (!button) return;
    tab().view = button.dataset.view as View;
    renderPass();
  });
  el("sortChips").addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-rm]");
    if (!button) return;
    state.settings.sorts = removeKey(state.settings.sorts, Number(button.dataset.rm));
    save("sorts");
    renderPass();
  });
  const boxes = [
    ["groupDate", "groupDate"],
    ["showHidden", "hidden"],
    ["foldersFirst", "foldersFirst"],
  ] as const;
  for (const [id, key] of boxes) {
    el<HTMLInputElement>(id).addEventListener("change", (e) => {
      state.settings[key] = (e.target as HTMLInputElement).checked;
      save(key);
      renderPass();
    });
  }
}
