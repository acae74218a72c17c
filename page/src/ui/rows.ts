// The virtual file list: only the rows in view plus ten on each side exist in
// the document, built as one markup text and set at once.

import { kindColour } from "../colours";
import { escapeHtml } from "../escape";
import { formatDate, formatSize, typeText } from "../formats";
import { fileIcon, folderIcon, icon } from "../icons";
import { state, tab } from "../state";
import type { Entry, ProjectInfo } from "../types";
import { isEntryRow } from "../types";
import { ROW_HEIGHT, rowWindow, scrollFor } from "../virtual";
import { el, show } from "./dom";

/** A branch name cut to 22 characters: a longer one keeps 21 and "…". */
export function shortBranch(name: string | null): string {
  if (!name) return "detached";
  const chars = [...name];
  return chars.length > 22 ? chars.slice(0, 21).join("") + "…" : name;
}

export function kindTag(kind: string): string {
  return `<span class="lang" style="--lc:${kindColour(kind)}">${escapeHtml(kind)}</span>`;
}

export function projectCell(entry: Entry, info: ProjectInfo | undefined): string {
  let out = entry.project ? kindTag(entry.project) : "";
  if (info?.git) {
    out += `<span class="br">${icon("branch", 12)}${escapeHtml(shortBranch(info.branch))}</span> `;
    out += info.dirty ? `<span class="dirty">±${info.dirty}</span>` : '<span class="clean">✓</span>';
    if (!info.remote) out += ' <span class="bad" title="No remote: not backed up">⚠</span>';
  }
  return out;
}

function rowMarkup(entry: Entry, index: number, selected: boolean, cut: boolean, draggable: boolean, nowMs: number): string {
  const cls = "row" + (selected ? " sel" : "") + (cut ? " cut" : "");
  const ico = entry.is_dir ? folderIcon(entry.project) : fileIcon(entry.ext);
  return (
    `<div class="${cls}" data-i="${index}"${draggable ? ' draggable="true"' : ""}>` +
    `<span class="c nm${entry.hidden ? " hid" : ""}">${ico}<span class="t">${escapeHtml(entry.name)}</span></span>` +
    `<span class="c pj">${projectCell(entry, state.info.get(entry.path))}</span>` +
    `<span class="c md">${formatDate(entry.modified, nowMs)}</span>` +
    `<span class="c ty">${escapeHtml(typeText(entry))}</span>` +
    `<span class="c sz">${entry.is_dir ? "" : formatSize(entry.size)}</span></div>`
  );
}

export function drawRows(): void {
  const list = el("list");
  const rows = state.rows;
  el("spacer").style.height = `${rows.length * ROW_HEIGHT}px`;
  const { first, end } = rowWindow(list.scrollTop, list.clientHeight, rows.length);
  const sel = tab().sel;
  const cut = state.clipboard?.cut ? new Set(state.clipboard.paths) : null;
  const draggable = tab().loc.kind !== "ssh";
  const nowMs = Date.now();
  let html = "";
  for (let i = first; i < end; i++) {
    const row = rows[i];
    html += isEntryRow(row)
      ? rowMarkup(row.entry, i, sel.has(row.entry.path), cut?.has(row.entry.path) ?? false, draggable, nowMs)
      : `<div class="row grp">${escapeHtml(row.group)}</div>`;
  }
  const layer = el("rows");
  layer.style.transform = `translateY(${first * ROW_HEIGHT}px)`;
  layer.innerHTML = html;
}

/**
 * Marks the selection on the rows already drawn. Selection changes come from
 * a mouse press; replacing the pressed row there would lose its click and
 * double-click, so the rows stay and only their classes change.
 */
export function markSelection(): void {
  const sel = tab().sel;
  for (const row of el("rows").children as HTMLCollectionOf<HTMLElement>) {
    const display = state.rows[Number(row.dataset.i)];
    if (row.dataset.i !== undefined && isEntryRow(display)) row.classList.toggle("sel", sel.has(display.entry.path));
  }
}

export function drawEmpty(): void {
  const empty = el("empty");
  const files = tab().view === "files";
  const anyEntry = state.rows.some(isEntryRow);
  if (!files || anyEntry) {
    show(empty, false);
    return;
  }
  empty.textContent = el<HTMLInputElement>("filter").value !== "" ? "Nothing here matches the filter." : "This folder is empty.";
  show(empty, true);
}

export function scrollListTo(top: number): void {
  el("list").scrollTop = top;
}

export function scrollIntoView(index: number): void {
  const list = el("list");
  const top = scrollFor(index, list.scrollTop, list.clientHeight);
  if (top !== null) list.scrollTop = top;
}

export function attachRows(): void {
  let pending = false;
  el("list").addEventListener("scroll", () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      drawRows();
    });
  });
  window.addEventListener("resize", () => drawRows());
}
