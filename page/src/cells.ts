// The file list's rows as markup text: an entry's row with its icon, name,
// project and git cell, date, type and size, and a date heading. Built as
// text so the list can set the rows in view at once.

import { kindColour } from "./colours";
import { escapeHtml } from "./escape";
import { formatDate, formatSize, typeText } from "./formats";
import { fileIcon, folderIcon, icon } from "./icons";
import type { Entry, ProjectInfo } from "./types";
import { nameHtml } from "./names";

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
    out += `<span class="br">${icon("branch", 12)}<span class="bn">${nameHtml(shortBranch(info.branch))}</span></span> `;
    out += info.dirty ? `<span class="dirty">±${info.dirty}</span>` : '<span class="clean">✓</span>';
    if (!info.remote) out += ' <span class="bad" title="No remote: not backed up">⚠</span>';
  }
  return out;
}

export interface RowMarks {
  selected: boolean;
  /** The entry is on a cut page clipboard: drawn faded. */
  cut: boolean;
  /** The row can be dragged (everywhere but in SSH locations). */
  draggable?: boolean;
}

/** The row of display row `index`; `nowMs` decides "Today" in the date. */
export function entryRow(entry: Entry, index: number, marks: RowMarks, info: ProjectInfo | undefined, nowMs: number): string {
  const cls = "row" + (marks.selected ? " sel" : "") + (marks.cut ? " cut" : "");
  const ico = entry.is_dir ? folderIcon(entry.project) : fileIcon(entry.ext);
  return (
    `<div class="${cls}" data-i="${index}"${marks.draggable ? ' draggable="true"' : ""}>` +
    `<span class="c nm${entry.hidden ? " hid" : ""}">${ico}<span class="t">${nameHtml(entry.name)}</span></span>` +
    `<span class="c pj">${projectCell(entry, info)}</span>` +
    `<span class="c md">${formatDate(entry.modified, nowMs)}</span>` +
    `<span class="c ty">${escapeHtml(typeText(entry))}</span>` +
    `<span class="c sz">${entry.is_dir ? "" : formatSize(entry.size)}</span></div>`
  );
}

export function groupRow(group: string): string {
  return `<div class="row grp">${escapeHtml(group)}</div>`;
}
