// The persisted settings: each under "quarn." + key as JSON text. Reading is
// tolerant: a missing, empty, unreadable, malformed or wrongly shaped value
// gives the default. Writing ignores every storage error, so a full or
// refused storage never stops the page.

import type { Location, SortField, SortKey } from "./types";

export interface FrecencyRecord {
  n: number;
  t: number;
}

export interface Settings {
  sorts: SortKey[];
  hidden: boolean;
  foldersFirst: boolean;
  groupDate: boolean;
  /** Workspace name to member folder paths; key order is the sidebar order. */
  workspaces: Map<string, string[]>;
  pinned: string[];
  /** Path to visits; insertion order matters for pruning ties. */
  frecency: Map<string, FrecencyRecord>;
  lastLoc: Location;
  sshExtra: string[];
  /** Each changed entry of a folder inside a repository shows its git letter. */
  gitStatus: boolean;
  /** Every 15 minutes, fetch the projects of the shown folder or workspace. */
  autoFetch: boolean;
}

export type SettingKey = keyof Settings;

/** The part of the Web Storage interface the page uses. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export const PREFIX = "quarn.";

const SORT_FIELDS: readonly SortField[] = ["name", "modified", "size", "type", "project"];

export function defaultSettings(): Settings {
  return {
    sorts: [{ key: "name", dir: 1 }],
    hidden: false,
    foldersFirst: true,
    groupDate: false,
    workspaces: new Map(),
    pinned: [],
    frecency: new Map(),
    lastLoc: { kind: "local", path: "" },
    sshExtra: [],
    gitStatus: true,
    autoFetch: false,
  };
}

const isString = (v: unknown): v is string => typeof v === "string";
const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

function strings(v: unknown): string[] | undefined {
  return Array.isArray(v) && v.every(isString) ? v : undefined;
}

// Each reader turns a parsed JSON value into the setting, or undefined when
// the value has the wrong shape.
const readers: { [K in SettingKey]: (v: unknown) => Settings[K] | undefined } = {
  sorts(v) {
    if (!Array.isArray(v) || v.length === 0) return undefined;
    const keys: SortKey[] = [];
    for (const item of v) {
      if (!isObject(item) || !SORT_FIELDS.includes(item.key as SortField)) return undefined;
      if (item.dir !== 1 && item.dir !== -1) return undefined;
      if (keys.some((k) => k.key === item.key)) return undefined;
      keys.push({ key: item.key as SortField, dir: item.dir });
    }
    return keys;
  },
  hidden: (v) => (typeof v === "boolean" ? v : undefined),
  foldersFirst: (v) => (typeof v === "boolean" ? v : undefined),
  groupDate: (v) => (typeof v === "boolean" ? v : undefined),
  workspaces(v) {
    if (!isObject(v)) return undefined;
    const map = new Map<string, string[]>();
    for (const [name, members] of Object.entries(v)) {
      const list = strings(members);
      if (!list) return undefined;
      map.set(name, list);
    }
    return map;
  },
  pinned: strings,
  frecency(v) {
    if (!isObject(v)) return undefined;
    const map = new Map<string, FrecencyRecord>();
    for (const [path, rec] of Object.entries(v)) {
      if (!isObject(rec) || typeof rec.n !== "number" || typeof rec.t !== "number") return undefined;
      if (!Number.isFinite(rec.n) || rec.n < 1 || !Number.isFinite(rec.t)) return undefined;
      map.set(path, { n: Math.floor(rec.n), t: rec.t });
    }
    return map;
  },
  lastLoc(v) {
    if (!isObject(v)) return undefined;
    if (v.kind === "local" && isString(v.path)) return { kind: "local", path: v.path };
    if (v.kind === "ssh" && isString(v.host) && isString(v.path)) return { kind: "ssh", host: v.host, path: v.path };
    if (v.kind === "workspace" && isString(v.name)) return { kind: "workspace", name: v.name };
    return undefined;
  },
  sshExtra: strings,
  gitStatus: (v) => (typeof v === "boolean" ? v : undefined),
  autoFetch: (v) => (typeof v === "boolean" ? v : undefined),
};

export function readSetting<K extends SettingKey>(store: KeyValueStore | null, key: K): Settings[K] {
  const fallback = defaultSettings()[key];
  let text: string | null;
  try {
    text = store ? store.getItem(PREFIX + key) : null;
  } catch {
    return fallback;
  }
  if (text === null || text === "") return fallback;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return fallback;
  }
  return readers[key](parsed) ?? fallback;
}

export function readSettings(store: KeyValueStore | null): Settings {
  const out = defaultSettings();
  for (const key of Object.keys(out) as SettingKey[]) {
    (out as unknown as Record<string, unknown>)[key] = readSetting(store, key);
  }
  return out;
}

function toJson(value: unknown): unknown {
  return value instanceof Map ? Object.fromEntries(value) : value;
}

export function writeSetting<K extends SettingKey>(store: KeyValueStore | null, key: K, value: Settings[K]): void {
  try {
    store?.setItem(PREFIX + key, JSON.stringify(toJson(value)));
  } catch {
    // A full or refused storage: the page keeps its in-memory state.
  }
}
