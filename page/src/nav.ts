// Moving around: navigation with its history, reloading the active tab's
// location (with the generation counter that drops stale replies), the tab
// operations, visits for the frecency table, and opening entries. What this
// changes it marks for redrawing; it never draws.

import type { ActionId } from "./actions";
import * as commands from "./commands";
import { rebuildRows } from "./folder";
import { recordVisit } from "./frecency";
import { statesByPath } from "./gitstate";
import { identityKey, withPath } from "./location";
import { notice } from "./notice";
import { posixPaths } from "./paths";
import type { Run } from "./perform";
import { afterDraw, invalidate, invalidateAll, ROW_PARTS } from "./redraw";
import { homePath, save, selectedEntries, state, tab } from "./state";
import { activeAfterClose, cycledIndex, moveTab, newTab, takeBack, takeForward } from "./tabs";
import { isEntryRow } from "./types";
import type { Entry, Location } from "./types";
import { syncWatches } from "./watching";
import { memberEntry, workspaceMembers } from "./workspaces";

function recordVisitOf(path: string): void {
  recordVisit(state.settings.frecency, path, Date.now() / 1000);
  save("frecency");
}

export interface NavigateOptions {
  /** When the location cannot be listed, go back to where the tab was (a typed path). */
  keepOnFailure?: boolean;
  /** The entry to select once the listing arrives (the folder Up came from). */
  select?: string;
}

export async function navigate(loc: Location, pushHistory = true, opts: NavigateOptions = {}): Promise<void> {
  const t = tab();
  const before = { loc: t.loc, back: [...t.back], fwd: [...t.fwd], sel: t.sel, anchor: t.anchor, cursor: t.cursor };
  moveTab(t, loc, pushHistory);
  // The filter box empties now; the new folder's rows, drawn from the top,
  // follow when its listing arrives.
  state.listTop++;
  state.filter = "";
  invalidate("filter");
  const visit = loc.kind === "local" && loc.path !== "" ? loc.path : null;
  if (visit !== null && !opts.keepOnFailure) recordVisitOf(visit);
  const lastLoc = state.settings.lastLoc;
  state.settings.lastLoc = { ...loc };
  save("lastLoc");
  const listed = await reload(opts.select);
  if (!opts.keepOnFailure || tab() !== t) return;
  if (listed === "listed") {
    if (visit !== null) recordVisitOf(visit);
  } else if (listed === "failed") {
    Object.assign(t, before);
    state.settings.lastLoc = lastLoc;
    save("lastLoc");
    await reload();
  }
}

export function back(): Promise<void> | void {
  const loc = takeBack(tab());
  if (loc) return navigate(loc, false);
}

export function forward(): Promise<void> | void {
  const loc = takeForward(tab());
  if (loc) return navigate(loc, false);
}

/** Goes to the parent folder with the folder it came from selected. */
export function up(): Promise<void> | void {
  const loc = tab().loc;
  if (loc.kind === "workspace") return;
  const parent = (loc.kind === "ssh" ? posixPaths : state.paths).parent(loc.path);
  if (parent !== null) return navigate(withPath(loc, parent), true, { select: loc.path });
}

export function home(): Promise<void> {
  return navigate({ kind: "local", path: homePath() || state.paths.fallbackRoot });
}

/**
 * Lists the active tab's location again; replies of older reloads are dropped.
 * The chrome (tabs, crumbs, sidebar) shows the location at once: a large
 * folder's listing can take seconds, and the window is not blank meanwhile.
 */
export type Listed = "listed" | "failed" | "overtaken";

/**
 * When a listing last reached the screen, as one performance mark (the
 * previous one goes, so marks never pile up): the benches read it to time a
 * folder from the request, or the program's start, to its rows on screen.
 */
const ROWS_MARK = "quarn:rows";
function markRowsShown(path: string): void {
  performance.clearMarks(ROWS_MARK);
  performance.mark(ROWS_MARK, { detail: path });
}

export async function reload(select?: string): Promise<Listed> {
  const gen = ++state.reloadGen;
  state.loading = true;
  const t = tab();
  const loc = t.loc;
  if (loc.kind === "local" && loc.path === "") loc.path = homePath() || state.paths.fallbackRoot;
  invalidate("tabs", "toolbar", "sidebar", "status");
  // The rows of another folder go at once: until this listing arrives the
  // window names the new folder, and nothing may act on the old one's
  // entries in its name. A reload of the same folder keeps its rows.
  if (state.listed !== identityKey(loc)) {
    state.listed = identityKey(loc);
    state.entries = [];
    state.info = new Map();
    state.infoPending = false;
    state.gitStates = new Map();
    rebuildRows();
    invalidateAll();
  }
  let entries: Entry[] | undefined;
  if (loc.kind === "local") {
    entries = await commands.listDir(loc.path, true);
  } else if (loc.kind === "ssh") {
    const reply = await commands.sshList(loc.host, loc.path);
    if (reply) {
      loc.path = reply.cwd;
      entries = reply.entries;
    }
  } else {
    entries = workspaceMembers(state.settings.workspaces, loc.name, state.paths).map(memberEntry);
    t.view = "projects";
  }
  if (gen !== state.reloadGen) return "overtaken";
  state.loading = false;
  state.listed = identityKey(loc);
  state.entries = Array.isArray(entries) ? entries : [];
  state.info = new Map();
  const paths = loc.kind === "ssh" ? [] : state.entries.filter((e) => e.is_dir && e.project).map((e) => e.path);
  state.infoPending = paths.length > 0;
  rebuildRows();
  if (select !== undefined && state.entries.some((e) => e.path === select)) selectOnly(select);
  invalidateAll();
  syncWatches();
  if (!Array.isArray(entries)) return "failed";
  // The letters wait for the rows' frame: a git run beside the drawing
  // would hold the rows back on a busy machine.
  afterDraw(() => {
    if (gen !== state.reloadGen) return;
    markRowsShown(loc.kind === "workspace" ? loc.name : loc.path);
    void loadGitStates(gen);
  });

  if (paths.length === 0) return "listed";
  const infos = await commands.projectInfo(paths);
  if (gen !== state.reloadGen) return "listed";
  state.infoPending = false;
  if (!Array.isArray(infos)) {
    invalidate(...ROW_PARTS, "banners", "preview");
    return "listed";
  }
  const byPath = new Map(state.entries.map((e) => [e.path, e]));
  for (const info of infos) {
    state.info.set(info.path, info);
    const entry = byPath.get(info.path);
    if (!entry) continue;
    if (info.kind) entry.project = info.kind;
    if (info.last_commit) entry.modified = Math.max(entry.modified, info.last_commit);
  }
  rebuildRows();
  invalidate(...ROW_PARTS, "banners", "preview");
  syncWatches();
  return "listed";
}

/**
 * The git letters of the shown local folder, asked only once its rows are
 * listed and drawn, and on a worker of the core: a slow or huge repository
 * never holds the listing back. Off by setting.
 */
export async function loadGitStates(gen = state.reloadGen): Promise<void> {
  const loc = tab().loc;
  if (loc.kind !== "local" || !state.settings.gitStatus) {
    if (state.gitStates.size > 0) {
      state.gitStates = new Map();
      invalidate("rows");
    }
    return;
  }
  const status = await commands.gitStatus(loc.path);
  if (gen !== state.reloadGen) return;
  state.gitStates = statesByPath(state.entries, status);
  if (status?.stopped) notice(status.stopped);
  invalidate("rows");
}

/** Selects one entry of the listing, with the cursor on its row. */
function selectOnly(path: string): void {
  const t = tab();
  t.sel = new Set([path]);
  const index = state.rows.findIndex((r) => isEntryRow(r) && r.entry.path === path);
  t.anchor = index;
  t.cursor = index >= 0 ? index : null;
}

export async function openTab(loc: Location): Promise<void> {
  state.tabs.push(newTab(loc));
  state.active = state.tabs.length - 1;
  await reload();
}

export function closeTab(index: number): Promise<void> | void {
  const next = activeAfterClose(state.tabs.length, state.active, index);
  if (next === null) return;
  state.tabs.splice(index, 1);
  state.active = next;
  return reload().then(() => undefined);
}

export function activateTab(index: number): Promise<void> | void {
  if (index < 0 || index >= state.tabs.length) return;
  state.active = index;
  return reload().then(() => undefined);
}

function cycleTabs(step: 1 | -1): Promise<void> {
  state.active = cycledIndex(state.active, state.tabs.length, step);
  return reload().then(() => undefined);
}

export async function openIn(target: string, path: string): Promise<void> {
  await commands.openIn(target, path);
  recordVisitOf(path);
}

export async function openEntry(entry: Entry): Promise<void> {
  const loc = tab().loc;
  if (loc.kind === "ssh") {
    if (entry.is_dir) return navigate({ kind: "ssh", host: loc.host, path: entry.path });
    const local = await commands.sshDownload(loc.host, entry.path);
    if (typeof local !== "string") return;
    notice("Downloaded to " + local);
    await commands.openIn("default", local);
    return;
  }
  if (entry.is_dir) return navigate({ kind: "local", path: entry.path });
  // A link to a folder opens the folder it leads to, here; the listing
  // itself never follows links.
  if (entry.link?.folder) return navigate({ kind: "local", path: entry.link.folder });
  recordVisitOf(entry.path);
  await commands.openIn("default", entry.path);
}

/** The primary opener's target: the first opener, or "vscode" without any. */
function primaryTarget(): string {
  return state.openers[0]?.id ?? "vscode";
}

/** Saves a remote item into Downloads. */
async function download(host: string, path: string): Promise<void> {
  notice("Downloading…");
  const local = await commands.sshDownload(host, path);
  if (typeof local === "string") notice("Saved to " + local);
}

/** Selects `paths` in the active tab, before its listing arrives (entries a start or another program named). */
function preselect(paths: readonly string[] | undefined): void {
  if (paths && paths.length > 0) tab().sel = new Set(paths);
}

/** Shows `to` in the active tab with `paths` selected once it is listed. */
export function goTo(to: Location, paths?: readonly string[]): Promise<void> {
  const shown = navigate(to);
  preselect(paths);
  return shown;
}

/** The runs of the actions that move around or open things. */
export const navigationActions: Partial<Record<ActionId, Run>> = {
  newTab: () => void openTab(tab().loc),
  closeTab: () => void closeTab(state.active),
  nextTab: () => void cycleTabs(1),
  prevTab: () => void cycleTabs(-1),
  reload: () => void reload(),
  back: () => void back(),
  forward: () => void forward(),
  up: () => void up(),
  goHome: () => void home(),
  goTo({ to, paths }) {
    if (to) void goTo(to, paths);
  },
  open({ entry = selectedEntries()[0] }) {
    if (entry) void openEntry(entry);
  },
  // Remote folders have no local tab or local opener to open in; a path
  // given with the action is a local one.
  openTab({ path, paths }) {
    const [entry] = selectedEntries();
    if (path !== undefined) {
      const shown = openTab({ kind: "local", path });
      preselect(paths);
      void shown;
    } else if (entry && tab().loc.kind !== "ssh") void openTab({ kind: "local", path: entry.path });
  },
  openPrimary({ path }) {
    const [entry] = selectedEntries();
    if (path !== undefined) void openIn(primaryTarget(), path);
    else if (entry && tab().loc.kind !== "ssh") void openIn(primaryTarget(), entry.path);
  },
  openIn({ target, path }) {
    if (target && path !== undefined) void openIn(target, path);
  },
  openThisFolderIn({ target }) {
    const loc = tab().loc;
    if (target) void openIn(target, loc.kind === "local" ? loc.path : "");
  },
  remoteVsCode({ host, path = "" }) {
    if (host) void commands.sshOpen("vscode", host, path);
  },
  remoteTerminal({ host, path = "" }) {
    if (host) void commands.sshOpen("terminal", host, path);
  },
  download({ host, path }) {
    if (host && path !== undefined) void download(host, path);
  },
};
