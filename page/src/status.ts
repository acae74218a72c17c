// The texts of the status bar, left to right.

import { formatSize } from "./formats";
import type { Entry, PageClipboard } from "./types";

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function statusItems(
  shown: number,
  entries: Entry[],
  selected: Entry[],
  selectedCount: number,
  clipboard: PageClipboard | null,
): string[] {
  const items = [plural(shown, "item")];
  const projects = entries.filter((e) => e.project).length;
  if (projects > 0) items.push(plural(projects, "project"));
  if (selectedCount > 0) {
    let text = `${selectedCount} selected`;
    const bytes = selected.reduce((sum, e) => (e.is_dir ? sum : sum + e.size), 0);
    if (bytes > 0) text += " · " + formatSize(bytes);
    items.push(text);
  }
  if (clipboard && clipboard.paths.length > 0) {
    items.push(`${clipboard.paths.length} on clipboard (${clipboard.cut ? "cut" : "copy"})`);
  }
  return items;
}
