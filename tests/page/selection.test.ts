import { describe, expect, it } from "vitest";
import { moveTarget, select } from "../../page/src/selection";
import type { MoveKey, SelectMode } from "../../page/src/selection";
import type { DisplayRow, Entry } from "../../page/src/types";

// "#" is a date heading, any other letter an entry named by it.
function rows(layout: string): DisplayRow[] {
  return [...layout].map((c) => (c === "#" ? { group: "Today" } : { entry: { name: c, path: "/" + c } as Entry }));
}

describe("select", () => {
  const list = rows("#ab#cd");
  it.each<[string, number, number, SelectMode, string, number]>([
    // selected before, anchor, index, mode, selected after, anchor after
    ["", -1, 1, "set", "a", 1],
    ["a b", 1, 4, "set", "c", 4],
    ["a", 1, 4, "toggle", "a c", 4],
    ["a c", 4, 4, "toggle", "a", 4],
    ["a", 1, 5, "range", "a b c d", 1],
    ["d", 5, 1, "range", "a b c d", 5],
    ["", -1, 4, "range", "c", -1],
    ["a b c d", 2, 4, "range", "b c", 2],
  ])("%# {%s} anchor %i, %s row %i: {%s}", (before, anchor, index, mode, after, anchorAfter) => {
    const sel = new Set(before ? before.split(" ").map((c) => "/" + c) : []);
    const out = select(list, { sel, anchor, cursor: null }, index, mode)!;
    expect([...out.sel].sort()).toEqual(after.split(" ").map((c) => "/" + c));
    expect(out.anchor).toBe(anchorAfter);
    expect(out.cursor).toBe(index);
  });

  it("ignores a heading row", () => {
    expect(select(list, { sel: new Set(), anchor: -1, cursor: null }, 3, "set")).toBeNull();
  });
});

describe("keyboard movement", () => {
  const grouped = rows("#ab#cd#e");
  it.each<[string, number | null, number, MoveKey, number, number | null]>([
    // rows, cursor, anchor, key, page, target
    ["#ab#cd#e", null, -1, "Home", 5, 1],
    ["#ab#cd#e", null, -1, "ArrowDown", 5, 1],
    ["#ab#cd#e", 1, 1, "ArrowUp", 5, null],
    ["#ab#cd#e", null, -1, "End", 5, 7],
    ["#ab#cd#e", 2, 2, "ArrowDown", 5, 4],
    ["#ab#cd#e", 4, 4, "ArrowUp", 5, 2],
    ["#ab#cd#e", null, 4, "ArrowDown", 5, 5],
    ["#ab#cd#e", 1, 1, "PageDown", 5, 7],
    ["#ab#cd#e", 7, 7, "PageUp", 5, 2],
    ["#ab#cd#e", 7, 7, "ArrowDown", 5, 7],
    ["#ab#cd#e", 4, 4, "PageUp", 10, 1],
    ["#ab#cd#e", null, -1, "ArrowUp", 5, 1],
    ["abc", null, -1, "ArrowUp", 5, 0],
    ["ab#", null, -1, "End", 5, 1],
    ["", null, -1, "Home", 5, null],
    ["#", null, -1, "Home", 5, null],
  ])("%# %s from cursor %s / anchor %i, %s: %s", (layout, cursor, anchor, key, page, out) => {
    expect(moveTarget(layout === "#ab#cd#e" ? grouped : rows(layout), { cursor, anchor }, key, page)).toBe(out);
  });
});
