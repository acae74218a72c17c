// Tabs and their histories as plain data: what navigation, Back, Forward and
// closing or cycling tabs do to the tab list, without any drawing or calls.

import { cloneLocation, sameLocation } from "./location";
import type { Location, Tab } from "./types";

export function newTab(loc: Location): Tab {
  return { loc: cloneLocation(loc), back: [], fwd: [], sel: new Set(), anchor: -1, cursor: null, view: "files" };
}

/** Moves the tab to `loc`; a move to the same place pushes no history. */
export function moveTab(tab: Tab, loc: Location, pushHistory: boolean): void {
  if (pushHistory && !sameLocation(tab.loc, loc)) {
    tab.back.push(tab.loc);
    tab.fwd = [];
  }
  tab.loc = cloneLocation(loc);
  tab.sel = new Set();
  tab.anchor = -1;
  tab.cursor = null;
}

/** Takes the last Back location, putting the current one on Forward. */
export function takeBack(tab: Tab): Location | null {
  const loc = tab.back.pop();
  if (!loc) return null;
  tab.fwd.push(tab.loc);
  return loc;
}

export function takeForward(tab: Tab): Location | null {
  const loc = tab.fwd.pop();
  if (!loc) return null;
  tab.back.push(tab.loc);
  return loc;
}

/**
 * The active index after closing tab `index` of `count`, or null when the
 * tab may not be closed (the only one, or no such tab).
 */
export function activeAfterClose(count: number, active: number, index: number): number | null {
  if (count <= 1 || index < 0 || index >= count) return null;
  const left = count - 1;
  if (active >= left) return left - 1;
  if (index < active) return active - 1;
  return active;
}

export function cycledIndex(active: number, count: number, step: 1 | -1): number {
  return step > 0 ? (active + 1) % count : (active + count - 1) % count;
}
