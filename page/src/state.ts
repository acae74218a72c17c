// The page's whole state in memory: tabs, the lists fetched at start, the
// active tab's folder (entries, project information, display rows, the
// filter text), the settings and the generation counter that drops stale
// listings.

import type { PathOps } from "./paths";
import { posixPaths } from "./paths";
import { defaultSettings, writeSetting } from "./settings";
import type { KeyValueStore, SettingKey, Settings } from "./settings";
import type { DisplayRow, Entry, Opener, PageClipboard, Place, Platform, ProjectInfo, Tab, UpdateOffer } from "./types";

export const state = {
  platform: "linux" as Platform,
  /** Path operations of the platform's local paths. */
  paths: posixPaths as PathOps,
  tabs: [] as Tab[],
  active: 0,
  places: [] as Place[],
  openers: [] as Opener[],
  hosts: [] as string[],
  /** The active tab's entries, in the order the core listed them. */
  entries: [] as Entry[],
  info: new Map<string, ProjectInfo>(),
  rows: [] as DisplayRow[],
  /** The filter box's text; one for the page, emptied by navigation. */
  filter: "",
  /**
   * Counts the requests to show the file list from its top (navigation, a new
   * filter text); the list scrolls up when it draws a count it has not seen.
   */
  listTop: 0,
  settings: defaultSettings() as Settings,
  clipboard: null as PageClipboard | null,
  pendingUpdate: null as UpdateOffer | null,
  reloadGen: 0,
  /** A reload is running: the status bar says "Loading…". */
  loading: false,
  /** The identity key of the location whose entries `entries` holds. */
  listed: null as string | null,
  /** The git state of the listing's projects is asked for and has not come. */
  infoPending: false,
  /** The git letter of each changed entry of the listing, by path. */
  gitStates: new Map<string, string>(),
};

export function tab(): Tab {
  return state.tabs[state.active];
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
