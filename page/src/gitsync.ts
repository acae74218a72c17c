// Fetch and fast-forward pull of projects: one repository, or every git
// project of the shown folder or workspace, at most four at once, with the
// progress and one result line per repository for the sync panel; the
// optional fetch in the background every 15 minutes; and the switch of the
// per-file git letters.

import type { ActionId } from "./actions";
import * as commands from "./commands";
import { loadGitStates, reload } from "./nav";
import { notice } from "./notice";
import type { Run } from "./perform";
import { invalidate } from "./redraw";
import { save, state, tab } from "./state";
import { inTurn, resultLine } from "./gitstate";
import type { ResultLine } from "./gitstate";
import type { SyncResult } from "./types";

/** How many repositories fetch at once (the core holds the same bound for the whole program). */
export const AT_ONCE = 4;
export const AUTO_FETCH_MS = 15 * 60 * 1000;

export interface SyncRun {
  pull: boolean;
  total: number;
  done: number;
  lines: ResultLine[];
}

/** What the sync panel shows; null when it is closed. */
export const syncPanel = { run: null as SyncRun | null };

let running = false;

export function closeSyncPanel(): void {
  syncPanel.run = null;
  invalidate("sync");
}

/** The git projects of the shown folder or workspace, in listing order. */
export function projectsHere(): string[] {
  if (tab().loc.kind === "ssh") return [];
  return state.entries.filter((e) => state.info.get(e.path)?.git).map((e) => e.path);
}

const baseName = (path: string) => state.paths.baseName(path) || path;

/** Fetches (or pulls) the repositories; `quiet` shows no panel (the background fetch). */
export async function syncAll(paths: readonly string[], pull: boolean, quiet = false): Promise<SyncResult[]> {
  if (running) {
    if (!quiet) notice("A fetch is running already.");
    return [];
  }
  if (paths.length === 0) {
    if (!quiet) notice("No git projects here.");
    return [];
  }
  running = true;
  const run: SyncRun = { pull, total: paths.length, done: 0, lines: [] };
  if (!quiet) syncPanel.run = run;
  invalidate("sync");
  const failed = (path: string): SyncResult => ({ path, outcome: "failed", reason: "no answer from the core" });
  const results = await inTurn(
    paths,
    AT_ONCE,
    async (path) => (await commands.gitSync(path, pull)) ?? failed(path),
    (result) => {
      run.done++;
      run.lines.push(resultLine(result, baseName(result.path)));
      if (!quiet) invalidate("sync");
    },
  );
  running = false;
  // The counts of behind and unpushed commits changed, and a pull changed files.
  await reload();
  return results;
}

let autoTimer: ReturnType<typeof setInterval> | undefined;

/** Starts or stops the background fetch as the setting says. */
export function scheduleAutoFetch(): void {
  if (autoTimer !== undefined) clearInterval(autoTimer);
  autoTimer = undefined;
  if (!state.settings.autoFetch) return;
  autoTimer = setInterval(() => void syncAll(projectsHere(), false, true), AUTO_FETCH_MS);
}

const one = (pull: boolean) => (input: { path?: string }) => {
  if (input.path) void syncAll([input.path], pull);
};

export const syncActions: Partial<Record<ActionId, Run>> = {
  gitFetch: one(false),
  gitPull: one(true),
  gitFetchAll: () => void syncAll(projectsHere(), false),
  gitPullAll: () => void syncAll(projectsHere(), true),
  toggleGitStatus() {
    state.settings.gitStatus = !state.settings.gitStatus;
    save("gitStatus");
    notice(state.settings.gitStatus ? "Git status of files: on" : "Git status of files: off");
    void loadGitStates();
  },
  toggleAutoFetch() {
    state.settings.autoFetch = !state.settings.autoFetch;
    save("autoFetch");
    notice(state.settings.autoFetch ? "Background fetch every 15 minutes: on" : "Background fetch: off");
    scheduleAutoFetch();
  },
};
