// The page's whole state in memory: tabs, the lists fetched at start, the
// active tab's folder (entries, project information, display rows), the
// settings and the generation counters that drop stale replies.

import type { Platform } from "./bridge";
import { nameOrder } from "./collate";
import type { NameOrder } from "./collate";
import type { PathOps } from "./paths";
import { posixPaths } from "./paths";
import { defaultSettings, writeSetting } from "./settings";
import type { KeyValueStore, SettingKey, Settings } from "./settings";
import type { DisplayRow, Entry, Opener, PageClipboard, Place, ProjectInfo, Tab } from "./types";

export const state = {
  platform: "linux" as Platform,
  /** Path operations of the platform's local paths. */
  paths: posixPaths as PathOps,
  order: null as NameOrder | null,
  tabs: [] as Tab[],
  active: 0,
  places: [] as Place[],
  openers: [] as Opener[],
  hosts: [] as string[],
  /** The active tab's entries, in the order the core listed them. */
  entries: [] as Entry[],
  info: new Map<string, ProjectInfo>(),
  rows: [] as DisplayRow[],
  settings: defaultSettings() as Settings,
  clipboard: null as PageClipboard | null,
  pendingUpdate: null as { version: string } | null,
  reloadGen: 0,
  previewGen: 0,
  paletteGen: 0,
  /** A reload is running: the status bar says "Loading…". */
  loading: false,
};

export function tab(): Tab {
  return state.tabs[state.active];
}

export function names(): NameOrder {
  return (state.order ??= nameOrder());
}

/** The home folder: the path of the first Place of kind "home", or "". */
export function homePath(): string {
  return state.places.find((p) => p.kind === "home")?.path ?? "";
}

export function storage(): KeyValueStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function save(key: SettingKey): void {
  writeSetting(storage(), key, state.settings[key]);
}

/** The selected entries of the whole entry list, in entry-list order. */
export function selectedEntries(): Entry[] {
  const sel = tab().sel;
  if (sel.size === 0) return [];
  return state.entries.filter((e) => sel.has(e.path));
}
