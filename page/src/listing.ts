// From the entry list to the display rows: the filter and its match test,
// the sort comparison over the list of sort keys, and the date groups.

import type { NameKey, NameOrder } from "./collate";
import { typeText } from "./formats";
import type { DisplayRow, Entry, ProjectInfo, SortKey } from "./types";

/** True when `text` is a substring of `name`, or its characters occur in order. */
export function matches(name: string, text: string): boolean {
  if (text === "" || name.includes(text)) return true;
  let at = 0;
  for (const ch of text) {
    const found = name.indexOf(ch, at);
    if (found < 0) return false;
    at = found + ch.length;
  }
  return true;
}

export function filterText(boxValue: string): string {
  return boxValue.trim().toLowerCase();
}

export function keepEntry(entry: Entry, text: string, showHidden: boolean): boolean {
  if (!showHidden && entry.hidden) return false;
  return text === "" || matches(entry.name.toLowerCase(), text);
}

export const GROUPS = ["Today", "This week", "This month", "This year", "Older"] as const;
export type Group = (typeof GROUPS)[number];

/** The date group of time `t` (seconds); `midnightSec` is today's local midnight. */
export function groupOf(t: number, nowSec: number, midnightSec: number): Group {
  if (t >= midnightSec) return "Today";
  const days = (nowSec - t) / 86400;
  if (days < 7) return "This week";
  if (days < 30) return "This month";
  if (days < 365) return "This year";
  return "Older";
}

export function localMidnightSec(nowMs: number): number {
  const d = new Date(nowMs);
  d.setHours(0, 0, 0, 0);
  return d.getTime() / 1000;
}

export interface RowOptions {
  filter: string;
  showHidden: boolean;
  foldersFirst: boolean;
  groupDate: boolean;
  sorts: SortKey[];
  info: Map<string, ProjectInfo>;
  order: NameOrder;
  nowMs: number;
}

// One kept entry with what its comparison needs, worked out once per pass.
interface Item {
  entry: Entry;
  index: number;
  isDir: boolean;
  /** Position of the name in the collation order of the whole entry list. */
  name: number;
  type: number;
}

type Compare = (a: Item, b: Item) => number;

// The collation order of an entry list's names, as one rank per entry (equal
// names share a rank). A listing's names never change, so the ranks are
// worked out once per entry list and every later pass compares integers;
// comparing 100000 names at each keystroke in the filter box would not keep
// up with typing.
const nameRanks = new WeakMap<Entry[], { order: NameOrder; ranks: Uint32Array }>();

export function rankNames(entries: Entry[], order: NameOrder): Uint32Array {
  const known = nameRanks.get(entries);
  if (known && known.order === order && known.ranks.length === entries.length) return known.ranks;
  const keys: NameKey[] = entries.map((e) => order.key(e.name));
  const compare = (a: number, b: number) => order.compareKeyed(entries[a].name, keys[a], entries[b].name, keys[b]);
  const byName = Array.from(entries.keys()).sort(compare);
  const ranks = new Uint32Array(entries.length);
  let rank = 0;
  for (let i = 0; i < byName.length; i++) {
    if (i > 0 && compare(byName[i - 1], byName[i]) !== 0) rank++;
    ranks[byName[i]] = rank;
  }
  nameRanks.set(entries, { order, ranks });
  return ranks;
}

export function compareBy(opts: Pick<RowOptions, "foldersFirst" | "sorts" | "info">): Compare {
  const { foldersFirst, info } = opts;
  const byName: Compare = (a, b) => a.name - b.name;
  const dirty = (e: Entry): number => info.get(e.path)?.dirty ?? -1;
  const hasKind = (e: Entry): number => (e.project ? 1 : 0);
  const base: Record<SortKey["key"], Compare> = {
    name: byName,
    modified: (a, b) => a.entry.modified - b.entry.modified,
    size: (a, b) => a.entry.size - b.entry.size,
    type: (a, b) => a.type - b.type,
    project: (a, b) => dirty(a.entry) - dirty(b.entry) || hasKind(a.entry) - hasKind(b.entry),
  };
  const keys: Compare[] = opts.sorts.map(({ key, dir }) => (dir === 1 ? base[key] : (a, b) => -base[key](a, b)));
  const count = keys.length;
  return (a, b) => {
    if (foldersFirst && a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    for (let i = 0; i < count; i++) {
      const d = keys[i](a, b);
      if (d !== 0) return d;
    }
    return byName(a, b) || a.index - b.index;
  };
}

const PACK = 2 ** 21;

// The whole entry list in name order, by direction and by folders first or
// not: a filter keystroke keeps the entries it matches in this order instead
// of sorting what it kept again. Worked out once per entry list and names'
// ranks, as numbers: folder flag, rank and listing index packed into one
// float each, sorted natively without a comparison callback.
const byNameOrders = new WeakMap<Entry[], { ranks: Uint32Array; orders: Map<string, Uint32Array> }>();

function inNameOrder(entries: Entry[], ranks: Uint32Array, dir: 1 | -1, foldersFirst: boolean): Uint32Array {
  let known = byNameOrders.get(entries);
  if (!known || known.ranks !== ranks) byNameOrders.set(entries, (known = { ranks, orders: new Map() }));
  const key = `${dir} ${foldersFirst}`;
  let order = known.orders.get(key);
  if (order) return order;
  const top = entries.length;
  const packed = new Float64Array(top);
  for (let i = 0; i < top; i++) {
    const group = foldersFirst && !entries[i].is_dir ? 1 : 0;
    const rank = dir === 1 ? ranks[i] : top - ranks[i];
    packed[i] = (group * PACK + rank) * PACK + i;
  }
  packed.sort();
  order = Uint32Array.from(packed, (v) => v % PACK);
  known.orders.set(key, order);
  return order;
}

/** Filter, sort and group the entry list into display rows. */
export function buildRows(entries: Entry[], opts: RowOptions): DisplayRow[] {
  const text = filterText(opts.filter);
  const ranks = rankNames(entries, opts.order);
  const sorted =
    opts.sorts.length === 1 && opts.sorts[0].key === "name" && entries.length < PACK
      ? keptInOrder(entries, inNameOrder(entries, ranks, opts.sorts[0].dir, opts.foldersFirst), text, opts.showHidden)
      : sortedBy(entries, ranks, text, opts);
  if (!opts.groupDate) return sorted.map((entry) => ({ entry }));

  const nowSec = opts.nowMs / 1000;
  const midnight = localMidnightSec(opts.nowMs);
  const buckets = new Map<Group, Entry[]>(GROUPS.map((g) => [g, []]));
  for (const entry of sorted) buckets.get(groupOf(entry.modified, nowSec, midnight))!.push(entry);
  const rows: DisplayRow[] = [];
  for (const [group, members] of buckets) {
    if (members.length === 0) continue;
    rows.push({ group });
    for (const entry of members) rows.push({ entry });
  }
  return rows;
}

function keptInOrder(entries: Entry[], order: Uint32Array, text: string, showHidden: boolean): Entry[] {
  const kept: Entry[] = [];
  for (let i = 0; i < order.length; i++) {
    const entry = entries[order[i]];
    if (keepEntry(entry, text, showHidden)) kept.push(entry);
  }
  return kept;
}

/** The kept entries sorted by the list of sort keys. */
function sortedBy(entries: Entry[], ranks: Uint32Array, text: string, opts: RowOptions): Entry[] {
  const usesType = opts.sorts.some((s) => s.key === "type");
  const items: Item[] = [];
  const types = new Map<string, number>();
  for (let i = 0; i < entries.length; i++) {
    const entry = entries[i];
    if (!keepEntry(entry, text, opts.showHidden)) continue;
    let type = 0;
    if (usesType) {
      const t = typeText(entry);
      type = types.get(t) ?? -1;
      if (type < 0) types.set(t, (type = types.size));
    }
    items.push({ entry, index: i, isDir: entry.is_dir, name: ranks[i], type });
  }
  if (usesType) {
    // Type texts are few: rank them once by collation, compare ranks.
    const ranked = [...types.keys()].sort(opts.order.compare);
    const rank = new Map<number, number>();
    ranked.forEach((t, i) => rank.set(types.get(t)!, i));
    for (let i = 1; i < ranked.length; i++) {
      if (opts.order.compare(ranked[i - 1], ranked[i]) === 0) rank.set(types.get(ranked[i])!, rank.get(types.get(ranked[i - 1])!)!);
    }
    for (const item of items) item.type = rank.get(item.type)!;
  }
  items.sort(compareBy(opts));
  return items.map((it) => it.entry);
}
