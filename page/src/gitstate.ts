// The git letters of a shown folder's entries: what each letter means (the
// row's tooltip), and the reply of git_status laid over the listing's paths.

import type { Entry, FolderGitStatus } from "./types";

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
