// The git letters of a shown folder's entries: what each letter means (the
// row's tooltip), and the reply of git_status laid over the listing's
// paths; and the words of a fetch or pull of projects, with its bound on
// how many run at once.

import type { Entry, FolderGitStatus, SyncResult } from "./types";

/** Each letter's tooltip; the row's colour comes from its class, `g` and the letter's name. */
export const GIT_LETTERS: Record<string, { title: string; cls: string }> = {
  M: { title: "Modified", cls: "gm" },
  A: { title: "Added", cls: "ga" },
  D: { title: "Holds deleted files", cls: "gd" },
  R: { title: "Renamed", cls: "gr" },
  U: { title: "Untracked", cls: "gu" },
  C: { title: "Conflicted", cls: "gc" },
  "•": { title: "Holds changes", cls: "gf" },
};

/**
 * The letters by path of the listed entries, matched by name as both the
 * listing and git_status decode names; letters the page does not know are
 * left out.
 */
export function statesByPath(entries: readonly Entry[], status: FolderGitStatus | undefined): Map<string, string> {
  const out = new Map<string, string>();
  if (!status?.repo) return out;
  const byName = new Map<string, string>();
  for (const { name, letter } of status.entries) if (letter in GIT_LETTERS) byName.set(name, letter);
  for (const entry of entries) {
    const letter = byName.get(entry.name);
    if (letter !== undefined) out.set(entry.path, letter);
  }
  return out;
}

/** The markup of a row's letter, or "" for an unchanged entry. */
export function letterMarkup(letter: string | undefined): string {
  const known = letter !== undefined ? GIT_LETTERS[letter] : undefined;
  if (!known) return "";
  return `<span class="gs ${known.cls}" title="${known.title}">${letter}</span>`;
}

/** Runs `work` on each item, at most `limit` at once; `finished` hears each result as it comes. Results in item order. */
export async function inTurn<T, R>(
  items: readonly T[],
  limit: number,
  work: (item: T) => Promise<R>,
  finished: (result: R, item: T) => void,
): Promise<R[]> {
  const results: R[] = new Array(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const at = next++;
      results[at] = await work(items[at]);
      finished(results[at], items[at]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}

export interface ResultLine {
  text: string;
  /** "ok" for fetched, pulled or up to date; "skip"; "bad" for a failure. */
  cls: "ok" | "skip" | "bad";
}

/** One repository's line in the results: its name, what happened and why. */
export function resultLine(result: SyncResult, name: string): ResultLine {
  switch (result.outcome) {
    case "fetched":
      return { text: `${name}: fetched`, cls: "ok" };
    case "pulled":
      return { text: `${name}: pulled (fast-forward)`, cls: "ok" };
    case "up to date":
      return { text: `${name}: up to date`, cls: "ok" };
    case "skipped":
      return { text: `${name}: skipped, ${result.reason ?? "no reason given"}`, cls: "skip" };
    default:
      return { text: `${name}: failed, ${result.reason ?? "no reason given"}`, cls: "bad" };
  }
}

/** The panel's heading while and after it runs: "Fetching 2 of 5…", "Fetched 5 repositories". */
export function progressText(pull: boolean, done: number, total: number): string {
  if (done < total) return `${pull ? "Pulling" : "Fetching"} ${done} of ${total}…`;
  return `${pull ? "Pulled" : "Fetched"} ${total} ${total === 1 ? "repository" : "repositories"}`;
}

