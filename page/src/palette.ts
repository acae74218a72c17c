// The command palette's items as data: the sections and their limits, the
// match test they share with the filter box, the command mode behind ">",
// the action each item runs, the highlight of the matched text, and the
// message under a file search.

import { paletteCommands } from "./actions";
import type { ActionCall } from "./actions";
import { escapeHtml } from "./escape";
import { weight } from "./frecency";
import { matches } from "./listing";
import type { PathOps } from "./paths";
import type { FrecencyRecord } from "./settings";
import type { Opener, Platform, SearchHit, SearchResult } from "./types";
import type { WorkspaceMap } from "./workspaces";
import { nameHtml, nameParts } from "./names";

export const SECTION = {
  projects: "Workspace projects",
  jump: "Jump to",
  files: "Files",
  commands: "Commands",
} as const;

export interface PaletteItem {
  section: string;
  label: string;
  detail: string;
  icon: string;
  /** The text marked in the label. */
  hl: string;
  /** What Enter or a click runs. */
  run: ActionCall;
  /** What Ctrl+Enter or a Ctrl+click runs instead, where it differs. */
  withCtrl?: ActionCall;
}

/** A folder's item goes to the folder, a file's shows it in its folder; with Ctrl either opens in the primary editor. */
function pathRuns(path: string, folder: boolean): Pick<PaletteItem, "run" | "withCtrl"> {
  return {
    run: folder ? { action: "goTo", input: { to: { kind: "local", path } } } : { action: "reveal", input: { path } },
    withCtrl: { action: "openPrimary", input: { path } },
  };
}

export const LIMITS = { projects: 5, jumpQuery: 6, jumpEmpty: 10, files: 60 } as const;

export const EMPTY_HINT = "Type to search this folder and everything under it. Start with > for commands.";

export interface PaletteSources {
  workspaces: WorkspaceMap;
  frecency: Map<string, FrecencyRecord>;
  nowSec: number;
  openers: Opener[];
  platform: Platform;
  paths: PathOps;
  /** This copy updates itself: the update check is offered. */
  updates: boolean;
}

export interface PaletteList {
  items: PaletteItem[];
  /** In command mode, no search and no message follow. */
  commandMode: boolean;
}

const WORD_CHAR = /[\p{L}\p{N}_]/u;

/**
 * How well a command's lower-cased label matches the lower-cased text: 0
 * when the text occurs as whole words, 1 as any other piece of the label,
 * 2 when only its characters occur in order, -1 when it does not match.
 */
export function commandRank(label: string, text: string): number {
  if (text === "") return 0;
  let at = label.indexOf(text);
  if (at < 0) return matches(label, text) ? 2 : -1;
  for (; at >= 0; at = label.indexOf(text, at + 1)) {
    const before = label[at - 1];
    const after = label[at + text.length];
    if ((before === undefined || !WORD_CHAR.test(before)) && (after === undefined || !WORD_CHAR.test(after))) return 0;
  }
  return 1;
}

/** The items for the input text `input` before any file search. */
export function paletteItems(input: string, src: PaletteSources): PaletteList {
  const q = input.trim();
  if (q.startsWith(">")) {
    const c = q.slice(1).trim().toLowerCase();
    // A command whose label holds the text as words, then as a piece of a
    // word, comes before one that only holds its letters in order: Enter
    // then runs what the text names. The sort is stable, so each rank
    // keeps the table's order.
    const items = paletteCommands(src.openers, src.platform)
      .filter((cmd) => src.updates || cmd.action !== "checkForUpdates")
      .map((cmd) => ({ ...cmd, rank: commandRank(cmd.label.toLowerCase(), c) }))
      .filter((cmd) => cmd.rank >= 0)
      .sort((a, b) => a.rank - b.rank)
      .map(({ label, action, input }): PaletteItem => ({
        section: SECTION.commands,
        label,
        detail: "",
        icon: "›",
        hl: c,
        run: input ? { action, input } : { action },
      }));
    return { items, commandMode: true };
  }
  const lower = q.toLowerCase();
  const items: PaletteItem[] = [];
  if (q !== "") {
    outer: for (const [workspace, members] of src.workspaces) {
      for (const path of members) {
        const name = src.paths.baseName(path);
        if (!matches(name.toLowerCase(), lower)) continue;
        items.push({ section: SECTION.projects, label: name, detail: `${workspace} · ${path}`, icon: "▤", hl: q, ...pathRuns(path, true) });
        if (items.length === LIMITS.projects) break outer;
      }
    }
  }
  // Array.prototype.sort is stable: equal weights keep the table's order.
  const jumps = [...src.frecency]
    .filter(([path]) => matches(path.toLowerCase(), lower))
    .map(([path, rec]) => ({ path, w: weight(rec, src.nowSec) }))
    .sort((a, b) => b.w - a.w)
    .slice(0, q === "" ? LIMITS.jumpEmpty : LIMITS.jumpQuery);
  for (const { path } of jumps) {
    items.push({ section: SECTION.jump, label: src.paths.baseName(path), detail: path, icon: "↪", hl: q, ...pathRuns(path, true) });
  }
  return { items, commandMode: false };
}

/** The query without its first "ext:" clause: what the file hits highlight. */
export function withoutExtClause(q: string): string {
  return q.replace(/ext:\S*/i, "").trim();
}

export function fileItems(hits: SearchHit[], q: string): PaletteItem[] {
  const hl = withoutExtClause(q);
  return hits.slice(0, LIMITS.files).map((hit) => ({
    section: SECTION.files,
    label: hit.name,
    detail: hit.path,
    icon: hit.is_dir ? "▸" : "·",
    hl,
    ...pathRuns(hit.path, hit.is_dir),
  }));
}

export function searchingMessage(folder: string): string {
  return `Searching ${folder}…`;
}

/** The line under the hits; `grouping` writes a count with the locale's digit grouping. */
export function searchMessage(result: SearchResult, grouping: (n: number) => string): string {
  return (
    `${result.hits.length} matches · ${grouping(result.scanned)} items scanned in ${result.ms} ms` +
    (result.truncated ? " (stopped early, narrow the folder)" : "") +
    " · skips node_modules, .git, target"
  );
}

/**
 * The label as markup with the first occurrence of `hl` marked, ignoring
 * case; plain when `hl` is empty or occurs only as scattered characters.
 */
export function highlight(label: string, hl: string): string {
  if (hl === "") return nameParts(label);
  const lowerLabel = label.toLowerCase();
  // Lower-casing that changes a length (a few letters do) would shift the
  // found position against the label: such a label is shown plain.
  const at = lowerLabel.length === label.length ? lowerLabel.indexOf(hl.toLowerCase()) : -1;
  if (at < 0) return nameParts(label);
  const end = at + hl.length;
  return nameParts(label.slice(0, at)) + `<mark>${nameParts(label.slice(at, end))}</mark>` + nameParts(label.slice(end));
}

/** The palette's rows as markup: section headings, items, then the message. */
export function paletteMarkup(items: PaletteItem[], selected: number, message: string | null): string {
  let html = "";
  let section = "";
  items.forEach((item, i) => {
    if (item.section !== section) {
      section = item.section;
      html += `<div class="sec">${escapeHtml(section)}</div>`;
    }
    html +=
      `<div class="it${i === selected ? " on" : ""}" data-pi="${i}">` +
      `<span class="ic">${escapeHtml(item.icon)}</span>` +
      `<span class="lb"><bdi>${highlight(item.label, item.hl)}</bdi></span>` +
      `<span class="p">${nameHtml(item.detail)}</span></div>`;
  });
  if (message !== null) html += `<div class="msg">${escapeHtml(message)}</div>`;
  return html;
}
