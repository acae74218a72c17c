// The live view: the page names the folders it shows to the host, which
// reports changes in them; a change in the active tab's folder lists it
// again in place (its rows, selection, scroll position and preview stay; an
// entry that is gone leaves the selection and the preview), and a change in
// a listed repository's .git folder asks for its git state again. Reports
// are paced (live.ts): a storm of them makes a few listings.

import * as commands from "./commands";
import { rebuildRows } from "./folder";
import { GIT_GAP_MS, LIST_GAP_MS, Pacer, repositoryOf, watchList } from "./live";
import { identityKey } from "./location";
import { notice } from "./notice";
import { invalidate, ROW_PARTS, SELECTION_PARTS } from "./redraw";
import { selectedEntries, state, tab } from "./state";
import { isEntryRow } from "./types";
import type { Entry, ProjectInfo } from "./types";

export const WATCH_LIMIT_NOTICE =
  "The system's limit of watched folders is reached: this folder refreshes on F5 only.";

let named = "";
let limitTold = false;

/** Tells the host the folders to watch when they differ from those it was told last. */
export function syncWatches(): void {
  const repositories = [...state.info.values()].filter((info) => info.git).map((info) => info.path);
  const list = watchList(
    state.tabs.map((t) => t.loc),
    repositories,
    state.paths,
  );
  const key = list.join("\n");
  if (key === named) return;
  named = key;
  void commands.watchFolders(list).then((answer) => {
    if (!answer?.limit || limitTold) return;
    limitTold = true;
    notice(WATCH_LIMIT_NOTICE);
  });
}

/** What the preview shows of the selection; a change of it draws the preview again. */
function selectionShown(): string {
  return selectedEntries()
    .map((e) => `${e.path}\n${e.size}\n${e.modified}`)
    .join("\n");
}

function rowPath(index: number | null): string | null {
  const row = index === null ? undefined : state.rows[index];
  return row && isEntryRow(row) ? row.entry.path : null;
}

function rowIndex(path: string | null): number | null {
  if (path === null) return null;
  const index = state.rows.findIndex((r) => isEntryRow(r) && r.entry.path === path);
  return index >= 0 ? index : null;
}

function applyInfo(entry: Entry, info: ProjectInfo): void {
  if (info.kind) entry.project = info.kind;
  if (info.last_commit) entry.modified = Math.max(entry.modified, info.last_commit);
}

/** Lists the active tab's local folder again in place; dropped when anything moved on meanwhile. */
async function relist(): Promise<void> {
  const t = tab();
  const loc = t.loc;
  if (loc.kind !== "local" || state.loading || state.listed !== identityKey(loc)) return;
  const gen = state.reloadGen;
  const entries = await commands.listDir(loc.path, true);
  if (!Array.isArray(entries) || gen !== state.reloadGen || tab() !== t || state.listed !== identityKey(loc)) return;
  const shownBefore = selectionShown();
  const cursor = rowPath(t.cursor);
  const anchor = rowPath(t.anchor);
  const present = new Set(entries.map((e) => e.path));
  for (const path of [...state.info.keys()]) if (!present.has(path)) state.info.delete(path);
  for (const entry of entries) {
    const info = state.info.get(entry.path);
    if (info) applyInfo(entry, info);
  }
  state.entries = entries;
  t.sel = new Set([...t.sel].filter((path) => present.has(path)));
  rebuildRows();
  t.cursor = rowIndex(cursor);
  t.anchor = rowIndex(anchor) ?? -1;
  invalidate(...ROW_PARTS, "selection", "banners");
  if (selectionShown() !== shownBefore) invalidate(...SELECTION_PARTS);
  const fresh = entries.filter((e) => e.is_dir && e.project && !state.info.has(e.path)).map((e) => e.path);
  if (fresh.length > 0) await probe(fresh);
  syncWatches();
}

/** Asks for the git state of these listed projects and shows it. */
async function probe(paths: string[]): Promise<void> {
  const gen = state.reloadGen;
  const infos = await commands.projectInfo(paths);
  if (!Array.isArray(infos) || gen !== state.reloadGen) return;
  const byPath = new Map(state.entries.map((e) => [e.path, e]));
  const shownBefore = selectionShown();
  for (const info of infos) {
    const entry = byPath.get(info.path);
    if (!entry) continue;
    state.info.set(info.path, info);
    applyInfo(entry, info);
  }
  rebuildRows();
  invalidate(...ROW_PARTS, "banners");
  // The preview shows a selected project's git state.
  if (selectionShown() !== shownBefore || selectedEntries().some((e) => byPath.has(e.path))) invalidate("preview");
  syncWatches();
}

const listing = new Pacer(LIST_GAP_MS, relist);
const repositories = new Map<string, Pacer>();

/** A "changed" report from the host. */
export function folderChanged(path: string): void {
  const loc = tab().loc;
  if (loc.kind === "local" && loc.path === path) listing.ask();
  const root = repositoryOf(path, state.paths);
  if (root === null || !state.info.has(root)) return;
  let pacer = repositories.get(root);
  if (!pacer) {
    pacer = new Pacer(GIT_GAP_MS, () => (state.info.has(root) ? probe([root]) : Promise.resolve()));
    repositories.set(root, pacer);
  }
  pacer.ask();
}
