// The frecency table: how often and how recently folders were visited. The
// palette ranks its "Jump to" list by weight; the table is pruned when it
// grows past 400 paths so the stored text stays small.

import type { FrecencyRecord } from "./settings";

export const FRECENCY_LIMIT = 400;
export const FRECENCY_PRUNE = 100;

/** Weight of a record at `nowSec`; never stored, always computed. */
export function weight(rec: FrecencyRecord, nowSec: number): number {
  const hours = (nowSec - rec.t) / 3600;
  if (hours < 4) return rec.n * 4;
  if (hours < 24) return rec.n * 2;
  if (hours < 168) return rec.n;
  return rec.n * 0.25;
}

/** Adds one visit of `path` at `nowSec`; prunes the 100 lightest past 400 paths. */
export function recordVisit(table: Map<string, FrecencyRecord>, path: string, nowSec: number): void {
  const rec = table.get(path) ?? { n: 0, t: 0 };
  table.set(path, { n: rec.n + 1, t: nowSec });
  if (table.size <= FRECENCY_LIMIT) return;
  // Array.prototype.sort is stable, so equal weights keep insertion order.
  const lightest = [...table.entries()]
    .map(([p, r]) => ({ p, w: weight(r, nowSec) }))
    .sort((a, b) => a.w - b.w)
    .slice(0, FRECENCY_PRUNE);
  for (const { p } of lightest) table.delete(p);
}
