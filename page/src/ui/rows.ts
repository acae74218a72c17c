// The virtual file list: only the rows in view plus ten on each side exist in
// the document, built as one markup text and set at once. Also the list's
// empty text and the keyboard movement that scrolls it.

import { entryRow, groupRow } from "../cells";
import { selectRow } from "../folder";
import { invalidate } from "../redraw";
import { moveTarget } from "../selection";
import type { MoveKey } from "../selection";
import { state, tab } from "../state";
import { isEntryRow } from "../types";
import { pageRows, ROW_HEIGHT, rowWindow, scrollFor } from "../virtual";
import type { View } from "../views";
import { el, show } from "./dom";

let listTopSeen = 0;

function drawRows(): void {
  if (tab().view !== "files") return;
  const list = el("list");
  if (state.listTop !== listTopSeen) {
    listTopSeen = state.listTop;
    list.scrollTop = 0;
  }
  const rows = state.rows;
  el("spacer").style.height = `${rows.length * ROW_HEIGHT}px`;
  const { first, end } = rowWindow(list.scrollTop, list.clientHeight, rows.length);
  const sel = tab().sel;
  const cut = state.clipboard?.cut ? new Set(state.clipboard.paths) : null;
  const nowMs = Date.now();
  const draggable = tab().loc.kind !== "ssh";
  let html = "";
  for (let i = first; i < end; i++) {
    const row = rows[i];
    html += isEntryRow(row)
      ? entryRow(row.entry, i, { selected: sel.has(row.entry.path), cut: cut?.has(row.entry.path) ?? false, draggable, git: state.gitStates.get(row.entry.path) }, state.info.get(row.entry.path), nowMs)
      : groupRow(row.group);
  }
  const layer = el("rows");
  layer.style.transform = `translateY(${first * ROW_HEIGHT}px)`;
  layer.innerHTML = html;
  // The header leaves room for the list's scrollbar, where it takes any.
  el("listWrap").style.setProperty("--sbw", `${list.offsetWidth - list.clientWidth}px`);
}

/**
 * A name cut by its column shows in full as a tooltip; a link's cell has
 * its own tooltip (the name and the target), which then shows instead.
 */
function nameTooltip(e: MouseEvent): void {
  const name = (e.target as Element).closest<HTMLElement>(".nm .t");
  if (!name) return;
  if (name.scrollWidth > name.clientWidth && !name.parentElement?.title) name.title = name.textContent ?? "";
  else name.removeAttribute("title");
}

/**
 * Marks the selection on the rows already drawn. Selection changes come from
 * a mouse press; replacing the pressed row there would lose its click and
 * double-click, so the rows stay and only their classes change.
 */
function markSelection(): void {
  const sel = tab().sel;
  for (const row of el("rows").children as HTMLCollectionOf<HTMLElement>) {
    const display = state.rows[Number(row.dataset.i)];
    if (row.dataset.i !== undefined && isEntryRow(display)) row.classList.toggle("sel", sel.has(display.entry.path));
  }
}

function drawEmpty(): void {
  const empty = el("empty");
  const files = tab().view === "files";
  const anyEntry = state.rows.some(isEntryRow);
  // A folder still being listed is not known to be empty.
  if (!files || anyEntry || state.loading) {
    show(empty, false);
    return;
  }
  empty.textContent = state.filter !== "" ? "Nothing here matches the filter." : "This folder is empty.";
  show(empty, true);
}

export function scrollIntoView(index: number): void {
  const list = el("list");
  const top = scrollFor(index, list.scrollTop, list.clientHeight);
  if (top !== null) list.scrollTop = top;
}

export const fileListView: View = {
  draws: { rows: drawRows, selection: markSelection, empty: drawEmpty },
  wire() {
    document.documentElement.style.setProperty("--row", `${ROW_HEIGHT}px`);
    el("list").addEventListener("scroll", () => invalidate("rows"));
    el("rows").addEventListener("mouseover", nameTooltip);
    window.addEventListener("resize", () => invalidate("rows"));
  },
  actions: {
    move({ key }) {
      if (!key) return;
      const target = moveTarget(state.rows, tab(), key.key as MoveKey, pageRows(el("list").clientHeight));
      if (target === null) return;
      selectRow(target, key.shift ? "range" : "set");
      scrollIntoView(target);
    },
  },
};
