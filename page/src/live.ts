// The live view's decisions: which folders the host watches for the page
// (the local folders of the tabs, and the .git folder of each repository the
// listing shows, for its HEAD and index), what a change report is about, and
// the pacing that turns a storm of reports into a few listings.

import type { PathOps } from "./paths";
import type { Location } from "./types";

/** After a report, the listing waits this long for the ones that follow it. */
export const LIST_GAP_MS = 200;
/** A repository's git state is asked again at most this often. */
export const GIT_GAP_MS = 1000;

/** What the host is asked to watch, sorted and without repeats; remote places are never watched. */
export function watchList(locations: readonly Location[], repositories: readonly string[], paths: PathOps): string[] {
  const out = new Set<string>();
  for (const loc of locations) if (loc.kind === "local" && loc.path !== "") out.add(loc.path);
  for (const root of repositories) out.add(paths.join(root, ".git"));
  return [...out].sort();
}

/** The repository whose .git folder `path` is, or null for any other folder. */
export function repositoryOf(path: string, paths: PathOps): string | null {
  return paths.baseName(path) === ".git" ? paths.parent(path) : null;
}

/**
 * Runs `run` once `gapMs` after it was first asked for, never two at once:
 * asks while it waits join that run, asks while it runs bring one run more.
 * A folder that keeps changing is listed every gap, not once per change.
 */
export class Pacer {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running = false;
  private again = false;

  constructor(
    private readonly gapMs: number,
    private readonly run: () => Promise<unknown>,
  ) {}

  ask(): void {
    if (this.running) {
      this.again = true;
      return;
    }
    if (this.timer === null) this.timer = setTimeout(() => void this.fire(), this.gapMs);
  }

  private async fire(): Promise<void> {
    this.timer = null;
    this.running = true;
    try {
      await this.run();
    } finally {
      this.running = false;
      if (this.again) {
        this.again = false;
        this.ask();
      }
    }
  }
}
