import { describe, expect, it } from "vitest";
import { activeAfterClose, cycledIndex, moveTab, newTab, takeBack, takeForward } from "../../page/src/tabs";

const at = (path: string) => ({ kind: "local" as const, path });

describe("history", () => {
  it("a move to another place pushes the current one and empties Forward", () => {
    const tab = newTab(at("/a"));
    tab.fwd.push(at("/z"));
    tab.sel.add("/a/x");
    tab.anchor = 3;
    tab.cursor = 3;
    moveTab(tab, at("/b"), true);
    expect(tab.back).toEqual([at("/a")]);
    expect(tab.fwd).toEqual([]);
    expect([tab.loc, tab.sel.size, tab.anchor, tab.cursor]).toEqual([at("/b"), 0, -1, null]);
  });

  it("a move to the same place pushes nothing and keeps Forward, but clears the selection", () => {
    const tab = newTab(at("/a"));
    tab.fwd.push(at("/z"));
    tab.sel.add("/a/x");
    moveTab(tab, at("/a"), true);
    expect([tab.back, tab.fwd, tab.sel.size]).toEqual([[], [at("/z")], 0]);
  });

  it("Back and Forward mirror each other", () => {
    const tab = newTab(at("/a"));
    moveTab(tab, at("/b"), true);
    moveTab(tab, at("/c"), true);
    const back = takeBack(tab)!;
    moveTab(tab, back, false);
    expect([tab.loc, tab.back, tab.fwd]).toEqual([at("/b"), [at("/a")], [at("/c")]]);
    const fwd = takeForward(tab)!;
    moveTab(tab, fwd, false);
    expect([tab.loc, tab.back, tab.fwd]).toEqual([at("/c"), [at("/a"), at("/b")], []]);
    expect(takeForward(tab)).toBeNull();
  });

  it("history keeps the tab's own Location, so a path the reload resolved shows there", () => {
    const tab = newTab(at(""));
    const given = at("/b");
    (tab.loc as { path: string }).path = "/home/ana";
    moveTab(tab, given, true);
    (tab.loc as { path: string }).path = "/b/resolved";
    expect(tab.back).toEqual([at("/home/ana")]);
    expect(given).toEqual(at("/b"));
  });
});

describe("closing and cycling tabs", () => {
  it.each([
    // count, active, closed, new active
    [1, 0, 0, null],
    [3, 2, 2, 1],
    [3, 1, 1, 1],
    [3, 2, 0, 1],
    [3, 0, 2, 0],
    [4, 1, 3, 1],
    [3, 0, 5, null],
  ])("%# %i tabs, active %i, close %i: active %s", (count, active, index, out) => {
    expect(activeAfterClose(count, active, index)).toBe(out);
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, -1, 0],
    [0, 1, 1, 0],
  ] as const)("%# from %i of %i by %i gives %i", (active, count, step, out) => {
    expect(cycledIndex(active, count, step)).toBe(out);
  });
});
