import { describe, expect, it } from "vitest";
import { nameOrder } from "../../page/src/collate";
import { buildRows, groupOf, localMidnightSec, matches } from "../../page/src/listing";
import type { RowOptions } from "../../page/src/listing";
import type { Entry, ProjectInfo, SortKey } from "../../page/src/types";
import { entry } from "./entries";
const dir = (name: string, more: Partial<Entry> = {}) => entry(name, { is_dir: true, ...more });

const order = nameOrder("en");
const NOW = new Date(2024, 5, 15, 12, 0, 0).getTime();

function names(entries: Entry[], opts: Partial<RowOptions> = {}): string[] {
  return buildRows(entries, {
    filter: "",
    showHidden: true,
    foldersFirst: true,
    groupDate: false,
    sorts: [{ key: "name", dir: 1 }],
    info: new Map(),
    order,
    nowMs: NOW,
    ...opts,
  }).map((r) => ("entry" in r ? r.entry.name : "# " + r.group));
}

describe("match test", () => {
  it.each([
    ["readme.md", "", true],
    ["readme.md", "adme", true],
    ["readme.md", "rdm", true],
    ["readme.md", "rmd", true],
    ["readme.md", "mdr", false],
    ["aab", "aab", true],
    ["ab", "aa", false],
    ["package.json", "pkgjs", true],
  ])("%# %s ~ %s: %s", (name, text, out) => {
    expect(matches(name, text)).toBe(out);
  });
});

describe("filter", () => {
  const list = [entry("Cargo.toml"), entry(".env"), dir("src"), entry("README.md")];
  it.each<[string, boolean, string[]]>([
    ["", false, ["src", "Cargo.toml", "README.md"]],
    ["", true, ["src", ".env", "Cargo.toml", "README.md"]],
    ["   ", false, ["src", "Cargo.toml", "README.md"]],
    ["  CARGO ", false, ["Cargo.toml"]],
    ["rdm", false, ["README.md"]],
    ["env", false, []],
    ["env", true, [".env"]],
    ["zzz", true, []],
  ])("%# %j, hidden shown %s", (filter, showHidden, out) => {
    expect(names(list, { filter, showHidden })).toEqual(out);
  });
});

describe("sort", () => {
  const s = (...keys: [SortKey["key"], 1 | -1][]) => keys.map(([key, dir]) => ({ key, dir }));
  it.each<[string, Entry[], Partial<RowOptions>, string[]]>([
    ["numeric digit runs", [entry("file10"), entry("file2"), entry("file1")], {}, ["file1", "file2", "file10"]],
    ["case-equal names keep the native order", [entry("readme"), entry("Readme"), entry("README")], {}, ["readme", "Readme", "README"]],
    ["the other way round too", [entry("Readme"), entry("readme")], { sorts: s(["name", -1]) }, ["Readme", "readme"]],
    ["folders first with name descending", [entry("b"), dir("a"), entry("c"), dir("z")], { sorts: s(["name", -1]) }, ["z", "a", "c", "b"]],
    ["folders mixed in when off", [entry("b"), dir("a"), entry("c")], { foldersFirst: false }, ["a", "b", "c"]],
    ["size ties by name ascending, even descending",
      [entry("b", { size: 5 }), entry("a", { size: 5 }), entry("c", { size: 9 })], { sorts: s(["size", -1]) }, ["c", "a", "b"]],
    ["size ascending", [entry("b", { size: 5 }), entry("a", { size: 7 })], { sorts: s(["size", 1]) }, ["b", "a"]],
    ["modified descending, then size", [
      entry("a", { modified: 10, size: 1 }), entry("b", { modified: 20, size: 1 }), entry("c", { modified: 10, size: 3 }),
    ], { sorts: s(["modified", -1], ["size", -1]) }, ["b", "c", "a"]],
    ["type by collation of the type text", [entry("a.zip"), entry("b.md"), entry("c"), dir("d"), entry("e.MD")],
      { sorts: s(["type", 1]), foldersFirst: false }, ["c", "d", "b.md", "e.MD", "a.zip"]],
  ])("%s", (_, list, opts, out) => {
    expect(names(list, opts)).toEqual(out);
  });

  it("project: dirty count, none counting -1, then having a kind", () => {
    const info = new Map<string, ProjectInfo>([
      ["/f/busy", { path: "/f/busy", kind: "Rust", git: true, branch: "main", dirty: 7, last_commit: 1, remote: "r", ahead: 0 }],
      ["/f/clean", { path: "/f/clean", kind: "Go", git: true, branch: "main", dirty: 0, last_commit: 1, remote: "r", ahead: 0 }],
    ]);
    const list = [dir("plain"), dir("kind", { project: "Node" }), dir("clean", { project: "Go" }), dir("busy", { project: "Rust" })];
    expect(names(list, { sorts: s(["project", -1]), info })).toEqual(["busy", "clean", "kind", "plain"]);
  });
});

describe("date groups", () => {
  const now = NOW / 1000;
  const midnight = localMidnightSec(NOW);
  it.each([
    [midnight, "Today"],
    [now + 3600, "Today"],
    [midnight - 1, "This week"],
    [now - 7 * 86400 + 1, "This week"],
    [now - 7 * 86400, "This month"],
    [now - 30 * 86400, "This year"],
    [now - 364.9 * 86400, "This year"],
    [now - 365 * 86400, "Older"],
    [0, "Older"],
  ])("%# %d: %s", (t, group) => {
    expect(groupOf(t, now, midnight)).toBe(group);
  });

  it("headings in fixed order, only for groups with entries, entries sorted inside", () => {
    const list = [
      entry("old", { modified: 0 }),
      entry("b-today", { modified: now - 60 }),
      entry("a-today", { modified: now - 120 }),
      entry("month", { modified: now - 20 * 86400 }),
    ];
    expect(names(list, { groupDate: true })).toEqual(["# Today", "a-today", "b-today", "# This month", "month", "# Older", "old"]);
  });
});

describe("the name order of one entry list, reused across passes", () => {
  const list = [
    entry("b10"), entry("B2"), dir("a"), entry("_x"), entry("b2"), dir("Z9"), entry("über"), entry("a1"), entry("ä"), entry("b02"),
  ];

  it.each([1, -1] as const)("the numeric name sort (dir %i) agrees with the general comparison", (dir) => {
    for (const foldersFirst of [true, false]) {
      const alone = names(list, { sorts: [{ key: "name", dir }], foldersFirst });
      const general = names(list, { sorts: [{ key: "name", dir }, { key: "size", dir: 1 }], foldersFirst });
      expect(alone).toEqual(general);
    }
  });

  it("ties keep the listing order in both directions", () => {
    expect(names(list, { sorts: [{ key: "name", dir: 1 }], foldersFirst: false })).toEqual(
      ["_x", "a", "ä", "a1", "B2", "b2", "b02", "b10", "über", "Z9"],
    );
    expect(names(list, { sorts: [{ key: "name", dir: -1 }], foldersFirst: false })).toEqual(
      ["Z9", "über", "b10", "B2", "b2", "b02", "a1", "a", "ä", "_x"],
    );
  });

  it("another collation of the same list gets its own order", () => {
    const aa = [entry("aa"), entry("z")];
    expect(names(aa, { order: nameOrder("en") })).toEqual(["aa", "z"]);
    expect(names(aa, { order: nameOrder("da") })).toEqual(["z", "aa"]);
  });
});

describe("the name order kept for one entry list", () => {
  // One list through a run of keystrokes and settings, as the filter box and
  // the header change them: each pass must match a fresh sort of its own.
  const list = [
    entry("file10.txt"),
    dir("src"),
    entry("Readme"),
    entry("file2.txt"),
    dir("Build"),
    entry("readme"),
    entry(".hidden", { hidden: true }),
    dir("file1"),
    entry("élan.md"),
  ];
  const reference = (dirn: 1 | -1, foldersFirst: boolean, filter: string, showHidden: boolean) =>
    list
      .map((e, i) => ({ e, i }))
      .filter(({ e }) => (showHidden || !e.hidden) && (filter === "" || matches(e.name.toLowerCase(), filter)))
      .sort(
        (a, b) =>
          (foldersFirst && a.e.is_dir !== b.e.is_dir ? (a.e.is_dir ? -1 : 1) : 0) ||
          dirn * order.compare(a.e.name, b.e.name) ||
          a.i - b.i,
      )
      .map(({ e }) => e.name);
  const passes: [1 | -1, boolean, string, boolean][] = [
    [1, true, "", false],
    [1, true, "fi", false],
    [-1, true, "fi", false],
    [-1, false, "", true],
    [1, false, "e", true],
    [1, true, "e", true],
    [-1, true, "", false],
  ];
  it.each(passes)("direction %i, folders first %s, filter %j, hidden shown %s", (dirn, foldersFirst, filter, showHidden) => {
    const got = names(list, { sorts: [{ key: "name", dir: dirn }], foldersFirst, filter, showHidden });
    expect(got).toEqual(reference(dirn, foldersFirst, filter, showHidden));
  });
});
