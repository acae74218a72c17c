// The file list's rows as markup text: an entry's row with its icon, name,
// project and git cell, date, type and size, and a date heading. Built as
// text so the list can set the rows in view at once.

import { kindColour } from "./colours";
import { escapeHtml } from "./escape";
import { formatDate, formatSize, typeText } from "./formats";
import { fileIcon, folderIcon, icon } from "./icons";
import type { Entry, ProjectInfo } from "./types";
import { nameHtml } from "./names";
import { letterMarkup } from "./gitstate";

/** A branch name cut to 22 characters: a longer one keeps 21 and "…". */
export function shortBranch(name: string | null): string {
  if (!name) return "detached";
  const chars = [...name];
  return chars.length > 22 ? chars.slice(0, 21).join("") + "…" : name;
}

/** What the row, the card, the preview and the banners say of a repository whose git gave no answer. */
export const GIT_NO_ANSWER = "git did not answer";

/** A repository whose state is unknown: neither clean nor dirty, and not known to lack a remote. */
export function gitUnknown(info: ProjectInfo | undefined): boolean {
  return !!info?.git && !!info.git_unknown;
}

export function kindTag(kind: string): string {
  return `<span class="lang" style="--lc:${kindColour(kind)}">${escapeHtml(kind)}</span>`;
}

export function projectCell(entry: Entry, info: ProjectInfo | undefined): string {
  let out = entry.project ? kindTag(entry.project) : "";
  if (gitUnknown(info)) {
    out += `<span class="unk">${GIT_NO_ANSWER}</span>`;
  } else if (info?.git) {
    out += `<span class="br">${icon("branch", 12)}<span class="bn">${nameHtml(shortBranch(info.branch))}</span></span> `;
    out += info.dirty ? `<span class="dirty">±${info.dirty}</span>` : '<span class="clean">✓</span>';
    if (info.behind) out += ` <span class="behind" title="Upstream commits not merged here">${info.behind} behind</span>`;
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
  /** The entry's git letter, inside a repository where it has changes. */
  git?: string;
}

/** What a link's tooltip says: its name and what it points to. */
export function linkTitle(entry: Entry): string | null {
  return entry.link ? `${entry.name} → ${entry.link.target}` : null;
}

/** An entry's icon: a link to a folder looks like a folder. */
export function entryIcon(entry: Entry, size?: number): string {
  return entry.is_dir || entry.link?.folder ? folderIcon(entry.project, size) : fileIcon(entry.ext, size);
}

/** The row of display row `index`; `nowMs` decides "Today" in the date. */
export function entryRow(entry: Entry, index: number, marks: RowMarks, info: ProjectInfo | undefined, nowMs: number): string {
  const cls = "row" + (marks.selected ? " sel" : "") + (marks.cut ? " cut" : "");
  const ico = entryIcon(entry);
  const title = linkTitle(entry);
  const link = title !== null ? '<span class="lnk" aria-label="link">↪</span>' : "";
  return (
    `<div class="${cls}" data-i="${index}"${marks.draggable ? ' draggable="true"' : ""}${marks.git ? ` data-git="${escapeHtml(marks.git)}"` : ""}>` +
    `<span class="c nm${entry.hidden ? " hid" : ""}"${title !== null ? ` title="${escapeHtml(title)}"` : ""}>${ico}<span class="t">${nameHtml(entry.name)}</span>${link}${letterMarkup(marks.git)}</span>` +
    `<span class="c pj">${projectCell(entry, info)}</span>` +
    `<span class="c md">${formatDate(entry.modified, nowMs)}</span>` +
    `<span class="c ty">${escapeHtml(typeText(entry))}</span>` +
    `<span class="c sz">${entry.is_dir ? "" : formatSize(entry.size)}</span></div>`
  );
}

export function groupRow(group: string): string {
  return `<div class="row grp">${escapeHtml(group)}</div>`;
}
