// The view bar: the Files/Projects switch (and which of the two areas shows),
// the sort chips and the three check boxes that are settings.

import { escapeHtml } from "../escape";
import { changeRowSetting, setView } from "../folder";
import { chips, removeKey } from "../sortkeys";
import { state, tab } from "../state";
import type { TabView } from "../types";
import type { View } from "../views";
import { el, show } from "./dom";

const CHECKS = [
  ["groupDate", "groupDate"],
  ["showHidden", "hidden"],
  ["foldersFirst", "foldersFirst"],
] as const;

function drawViewbar(): void {
  const view = tab().view;
  for (const button of el("viewSeg").querySelectorAll<HTMLElement>("button")) {
    button.classList.toggle("on", button.dataset.view === view);
  }
  const files = view === "files";
  show(el("projects"), !files);
  show(el("list"), files);
  show(el("thead"), files);
  el("sortChips").innerHTML = chips(state.settings.sorts)
    .map(
      (c, i) =>
        `<span class="chip">${c.lead} <b>${escapeHtml(c.name)}</b> ${c.arrow}` +
        (c.removable ? `<button class="rm" data-rm="${i}" title="Remove">✕</button>` : "") +
        "</span>",
    )
    .join("");
  // The check boxes show the settings (at start, and after palette commands).
  for (const [id, key] of CHECKS) el<HTMLInputElement>(id).checked = state.settings[key];
}

function wireViewbar(): void {
  el("viewSeg").addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-view]");
    if (button) setView(button.dataset.view as TabView);
  });
  el("sortChips").addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-rm]");
    if (button) changeRowSetting("sorts", removeKey(state.settings.sorts, Number(button.dataset.rm)));
  });
  for (const [id, key] of CHECKS) {
    el<HTMLInputElement>(id).addEventListener("change", (e) => changeRowSetting(key, (e.target as HTMLInputElement).checked));
  }
}

export const viewbarView: View = { draws: { viewbar: drawViewbar }, wire: wireViewbar };
