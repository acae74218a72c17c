// The render pass: everything redrawn from state, in a fixed order. Also the
// lighter redraw after a selection change.

import { later } from "../later";
import { buildRows } from "../listing";
import { names, state, tab } from "../state";
import { select } from "../selection";
import type { SelectMode } from "../selection";
import { el, show } from "./dom";
import { drawHeader } from "./header";
import { drawEmpty, drawRows, markSelection, scrollIntoView } from "./rows";
import { drawSidebar } from "./sidebar";
import { drawStatus } from "./status";
import { drawTabs } from "./tabstrip";
import { drawCrumbs } from "./toolbar";
import { drawChips, drawViewSwitch } from "./viewbar";

export function rebuildRows(): void {
  const s = state.settings;
  state.rows = buildRows(state.entries, {
    filter: el<HTMLInputElement>("filter").value,
    showHidden: s.hidden,
    foldersFirst: s.foldersFirst,
    groupDate: s.groupDate,
    sorts: s.sorts,
    info: state.info,
    order: names(),
    nowMs: Date.now(),
  });
}

export function renderPass(): void {
  const t = tab();
  drawTabs();
  drawCrumbs();
  drawSidebar();
  rebuildRows();
  drawViewSwitch();
  const files = t.view === "files";
  show(el("projects"), !files);
  show(el("list"), files);
  show(el("thead"), files);
  drawChips();
  drawHeader();
  if (files) drawRows();
  else later.drawProjects?.();
  later.drawBanners?.();
  drawStatus();
  later.drawPreview?.();
  drawEmpty();
  el<HTMLButtonElement>("back").disabled = t.back.length === 0;
  el<HTMLButtonElement>("fwd").disabled = t.fwd.length === 0;
}

/** After the selection changed: rows, status bar and preview only. */
export function redrawSelection(): void {
  markSelection();
  drawStatus();
  later.drawPreview?.();
}

export function selectRow(index: number, mode: SelectMode): boolean {
  const t = tab();
  const next = select(state.rows, t, index, mode);
  if (!next) return false;
  t.sel = next.sel;
  t.anchor = next.anchor;
  t.cursor = next.cursor;
  redrawSelection();
  return true;
}

export function clearSelection(): void {
  tab().sel = new Set();
  redrawSelection();
}

export { scrollIntoView };
