// Moving around: navigation with its history, reloading the active tab's
// location (with the generation counter that drops stale replies), the tab
// operations, visits for the frecency table, and opening entries.

import { call } from "./command";
import { recordVisit } from "./frecency";
import { withPath } from "./location";
import { notice } from "./notice";
import { posixPaths } from "./paths";
import { homePath, save, state, tab } from "./state";
import { activeAfterClose, cycledIndex, moveTab, newTab, takeBack, takeForward } from "./tabs";
import type { Entry, Location, ProjectInfo } from "./types";
import { clearFilter } from "./ui/filterbox";
import { drawStatus } from "./ui/status";
import { renderPass } from "./ui/render";
import { scrollListTo } from "./ui/rows";

export function recordVisitOf(path: string): void {
  recordVisit(state.settings.frecency, path, Date.now() / 1000);
  save("frecency");
}

export function navigate(loc: Location, pushHistory = true): Promise<void> {
  const t = tab();
  moveTab(t, loc, pushHistory);
  scrollListTo(0);
  clearFilter();
  if (loc.kind === "local" && loc.path !== "") recordVisitOf(loc.path);
  state.settings.lastLoc = { ...loc };
  save("lastLoc");
  return reload();
}

export function back(): Promise<void> | void {
  const loc = takeBack(tab());
  if (loc) return navigate(loc, false);
}

export function forward(): Promise<void> | void {
  const loc = takeForward(tab());
  if (loc) return navigate(loc, false);
}

export function up(): Promise<void> | void {
  const loc = tab().loc;
  if (loc.kind === "workspace") return;
  const parent = (loc.kind === "ssh" ? posixPaths : state.paths).parent(loc.path);
  if (parent !== null) return navigate(withPath(loc, parent));
}

function workspaceEntries(name: string): Entry[] {
  return (state.settings.workspaces.get(name) ?? []).map((path) => ({
    name: state.paths.baseName(path),
    path,
    is_dir: true,
    size: 0,
    modified: 0,
    created: 0,
    ext: "",
    hidden: false,
    project: "Project",
  }));
}

/** Lists the active tab's location again; replies of older reloads are dropped. */
export async function reload(): Promise<void> {
  const gen = ++state.reloadGen;
  state.loading = true;
  drawStatus();
  const t = tab();
  const loc = t.loc;
  let entries: Entry[] | undefined;
  if (loc.kind === "local") {
    if (loc.path === "") loc.path = homePath() || state.paths.fallbackRoot;
    entries = await call<Entry[]>("list_dir", { path: loc.path, detect: true });
  } else if (loc.kind === "ssh") {
    const reply = await call<{ cwd: string; entries: Entry[] }>("ssh_list", { host: loc.host, path: loc.path });
    if (reply) {
      loc.path = reply.cwd;
      entries = reply.entries;
    }
  } else {
    entries = workspaceEntries(loc.name);
    t.view = "projects";
  }
  if (gen !== state.reloadGen) return;
  state.loading = false;
  state.entries = Array.isArray(entries) ? entries : [];
  state.info = new Map();
  renderPass();

  if (loc.kind === "ssh") return;
  const paths = state.entries.filter((e) => e.is_dir && e.project).map((e) => e.path);
  if (paths.length === 0) return;
  const infos = await call<ProjectInfo[]>("project_info", { paths });
  if (gen !== state.reloadGen || !Array.isArray(infos)) return;
  const byPath = new Map(state.entries.map((e) => [e.path, e]));
  for (const info of infos) {
    state.info.set(info.path, info);
    const entry = byPath.get(info.path);
    if (!entry) continue;
    if (info.kind) entry.project = info.kind;
    if (info.last_commit) entry.modified = Math.max(entry.modified, info.last_commit);
  }
  renderPass();
}

export function openTab(loc: Location): Promise<void> {
  state.tabs.push(newTab(loc));
  state.active = state.tabs.length - 1;
  return reload();
}

export function closeTab(index: number): Promise<void> | void {
  const next = activeAfterClose(state.tabs.length, state.active, index);
  if (next === null) return;
  state.tabs.splice(index, 1);
  state.active = next;
  return reload();
}

export function activateTab(index: number): Promise<void> | void {
  if (index < 0 || index >= state.tabs.length) return;
  state.active = index;
  return reload();
}

export function cycleTabs(step: 1 | -1): Promise<void> {
  state.active = cycledIndex(state.active, state.tabs.length, step);
  return reload();
}

export async function openIn(target: string, path: string): Promise<void> {
  await call("open_in", { target, path });
  recordVisitOf(path);
}

export async function openEntry(entry: Entry): Promise<void> {
  const loc = tab().loc;
  if (loc.kind === "ssh") {
    if (entry.is_dir) return navigate({ kind: "ssh", host: loc.host, path: entry.path });
    const local = await call<string>("ssh_download", { host: loc.host, path: entry.path });
    if (typeof local !== "string") return;
    notice("Downloaded to " + local);
    await call("open_in", { target: "default", path: local });
    return;
  }
  if (entry.is_dir) return navigate({ kind: "local", path: entry.path });
  recordVisitOf(entry.path);
  await call("open_in", { target: "default", path: entry.path });
}

/** The primary opener's target: the first opener, or "vscode" without any. */
export function primaryTarget(): string {
  return state.openers[0]?.id ?? "vscode";
}
