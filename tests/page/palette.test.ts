import { describe, expect, it } from "vitest";
import { paletteCommands } from "../../page/src/actions";
import {
  commandRank,
  EMPTY_HINT,
  fileItems,
  highlight,
  paletteItems,
  paletteMarkup,
  searchMessage,
  withoutExtClause,
} from "../../page/src/palette";
import type { PaletteSources } from "../../page/src/palette";
import { posixPaths } from "../../page/src/paths";
import type { FrecencyRecord } from "../../page/src/settings";

const NOW = 1_700_000_000;
const HOUR = 3600;

function sources(more: Partial<PaletteSources> = {}): PaletteSources {
  return {
    workspaces: new Map(),
    frecency: new Map(),
    nowSec: NOW,
    openers: [{ id: "vscode", label: "VS Code" }],
    platform: "linux",
    paths: posixPaths,
    updates: true,
    ...more,
  };
}

describe("highlight", () => {
  it.each([
    ["Sort by name", "sort", "<mark>Sort</mark> by name"],
    ["Group by date", "grp", "Group by date"],
    ["Group by date", "", "Group by date"],
    ["readme.md", "ME", "read<mark>me</mark>.md"],
    ["memo me", "me", "<mark>me</mark>mo me"],
    ["a<b>&c", "<b>", "a<mark>&lt;b&gt;</mark>&amp;c"],
    ["x", "xyz", "x"],
    // Lower-casing İ changes its length: shown plain rather than marked off by one.
    ["İstanbul.txt", "tan", "İstanbul.txt"],
  ])("%j with %j: %j", (label, hl, markup) => {
    expect(highlight(label, hl)).toBe(markup);
  });
});

describe("the ext: clause", () => {
  it.each([
    ["main ext:rs", "main"],
    ["ext:toml,json cfg", "cfg"],
    ["cfg ext:toml main", "cfg  main"],
    ["EXT:rs lib", "lib"],
    ["text:x", "t"],
    ["ext:rs ext:go", "ext:go"],
    ["plain", "plain"],
  ])("%j highlights %j", (q, hl) => {
    expect(withoutExtClause(q)).toBe(hl);
  });

  it("is kept in nothing but the highlight: file items carry the trimmed text", () => {
    const items = fileItems(
      [
        { name: "main.rs", path: "/p/src/main.rs", is_dir: false },
        { name: "mains", path: "/p/mains", is_dir: true },
      ],
      "main ext:rs",
    );
    expect(items).toEqual([
      {
        section: "Files",
        label: "main.rs",
        detail: "/p/src/main.rs",
        icon: "·",
        hl: "main",
        run: { action: "reveal", input: { path: "/p/src/main.rs" } },
        withCtrl: { action: "openPrimary", input: { path: "/p/src/main.rs" } },
      },
      {
        section: "Files",
        label: "mains",
        detail: "/p/mains",
        icon: "▸",
        hl: "main",
        run: { action: "goTo", input: { to: { kind: "local", path: "/p/mains" } } },
        withCtrl: { action: "openPrimary", input: { path: "/p/mains" } },
      },
    ]);
  });
});

describe("the palette's items", () => {
  const frecency = new Map<string, FrecencyRecord>([
    ["/home/u/old", { n: 8, t: NOW - 200 * HOUR }], // weight 2
    ["/home/u/src/quarn", { n: 1, t: NOW - HOUR }], // 4
    ["/home/u/notes", { n: 3, t: NOW - 30 * HOUR }], // 3
    ["/home/u/src/tools", { n: 2, t: NOW - 10 * HOUR }], // 4: ties with quarn, keeps table order
  ]);
  const lines = (input: string, more: Partial<PaletteSources> = {}) =>
    paletteItems(input, sources({ frecency, ...more })).items.map((i) => `${i.section}: ${i.label} | ${i.detail} | ${i.icon} ${i.hl}`);

  it("with an empty input lists the jump targets by weight, no projects", () => {
    expect(lines("  ", { workspaces: new Map([["W", ["/p/quarn"]]]) })).toEqual([
      "Jump to: quarn | /home/u/src/quarn | ↪ ",
      "Jump to: tools | /home/u/src/tools | ↪ ",
      "Jump to: notes | /home/u/notes | ↪ ",
      "Jump to: old | /home/u/old | ↪ ",
    ]);
  });

  it("lists the workspace projects first, matched by base name, then jumps matched by path", () => {
    const workspaces = new Map([
      ["Tools", ["/p/quarn", "/p/other"]],
      ["Work", ["/w/Quarn-site"]],
    ]);
    expect(lines(" Quarn ", { workspaces })).toEqual([
      "Workspace projects: quarn | Tools · /p/quarn | ▤ Quarn",
      "Workspace projects: Quarn-site | Work · /w/Quarn-site | ▤ Quarn",
      "Jump to: quarn | /home/u/src/quarn | ↪ Quarn",
    ]);
  });

  it("keeps at most 5 projects, 6 jumps with a query and 10 without", () => {
    const many = new Map([["W", Array.from({ length: 9 }, (_, i) => `/p/proj${i}`)]]);
    const visits = new Map(Array.from({ length: 14 }, (_, i): [string, FrecencyRecord] => [`/p/proj${i}`, { n: 1, t: NOW }]));
    const counts = (input: string) => {
      const items = paletteItems(input, sources({ workspaces: many, frecency: visits })).items;
      return [items.filter((i) => i.section === "Workspace projects").length, items.filter((i) => i.section === "Jump to").length];
    };
    expect(counts("proj")).toEqual([5, 6]);
    expect(counts("")).toEqual([0, 10]);
  });

  it("in command mode lists the matching commands, each highlighting the text after >", () => {
    const all = paletteItems(">", sources());
    expect(all.commandMode).toBe(true);
    expect(all.items.map((i) => i.label)).toEqual(paletteCommands(sources().openers, "linux").map((c) => c.label));
    const sort = paletteItems(">  SORT ", sources()).items;
    expect(sort.map((i) => highlight(i.label, i.hl))).toEqual([
      "<mark>Sort</mark> by modified (newest first)",
      "<mark>Sort</mark> by name",
      "<mark>Sort</mark> by size (largest first)",
    ]);
    const grp = paletteItems(">grp", sources()).items;
    expect(grp.map((i) => highlight(i.label, i.hl))).toEqual(["Group by date"]);
    expect(grp[0]).toMatchObject({ section: "Commands", icon: "›", detail: "", run: { action: "groupByDate" } });
    expect(grp[0].withCtrl).toBeUndefined();
  });

  it("offers the update check only where this copy updates itself", () => {
    const labels = (updates: boolean) => paletteItems(">", sources({ updates })).items.map((i) => i.label);
    expect(labels(true)).toContain("Check for updates");
    // The system's package manager updates this copy: nothing to check here.
    expect(labels(false)).not.toContain("Check for updates");
    expect(labels(false)).toHaveLength(labels(true).length - 1);
  });

  it("ranks a command that names the text before one that only holds its letters in order", () => {
    const openers = [
      { id: "terminal", label: "Terminal" },
      { id: "vscode", label: "VS Code" },
    ];
    const labels = (input: string) => paletteItems(input, sources({ openers })).items.map((i) => i.label);
    // "Open this folder in Terminal" holds s, o, r, t in order and comes first in the table.
    expect(labels(">sort")).toEqual([
      "Sort by modified (newest first)",
      "Sort by name",
      "Sort by size (largest first)",
      "Open this folder in Terminal",
    ]);
    expect(paletteItems(">sort", sources({ openers })).items[0].run).toEqual({ action: "sortModified" });
    // Whole words before a piece of a word, before scattered letters.
    expect(labels(">name")).toEqual(["Sort by name"]);
    expect(labels(">fold")).toEqual(["Open this folder in Terminal", "Open this folder in VS Code", "New folder"]);
    expect(labels(">new folder")).toEqual(["New folder"]);
    expect(labels(">files")).toEqual(["Toggle hidden files", "Files view"]);
    expect(labels(">view")[0]).toBe("Projects view");
  });

  it.each([
    ["sort by name", "sort", 0],
    ["sort by name", "by name", 0],
    ["sort by size (largest first)", "largest", 0],
    ["toggle hidden files", "file", 1],
    ["new folder", "old", 1],
    ["open this folder in terminal", "sort", 2],
    ["new tab", "xyz", -1],
    ["new tab", "", 0],
  ])("ranks %j for %j as %i", (label, text, rank) => {
    expect(commandRank(label, text)).toBe(rank);
  });
});

describe("the search message", () => {
  const grouping = (n: number) => n.toLocaleString("en-US");
  it.each([
    [{ hits: 2, scanned: 301234, ms: 87, truncated: false }, "2 matches · 301,234 items scanned in 87 ms · skips node_modules, .git, target"],
    [
      { hits: 60, scanned: 1200000, ms: 4001, truncated: true },
      "60 matches · 1,200,000 items scanned in 4001 ms (stopped early, narrow the folder) · skips node_modules, .git, target",
    ],
  ])("%j", ({ hits, scanned, ms, truncated }, text) => {
    const list = Array.from({ length: hits }, (_, i) => ({ name: `n${i}`, path: `/n${i}`, is_dir: false }));
    expect(searchMessage({ hits: list, scanned, ms, truncated }, grouping)).toBe(text);
  });

  it("uses the locale's grouping it is given", () => {
    const de = (n: number) => n.toLocaleString("de-DE");
    expect(searchMessage({ hits: [], scanned: 12345, ms: 3, truncated: false }, de)).toContain("12.345 items");
  });
});

describe("the palette's markup", () => {
  it("heads each section once, marks the selected item and ends with the message", () => {
    const items = paletteItems("qu", sources({ workspaces: new Map([["W", ["/p/quarn"]]]), frecency: new Map([["/s/quux", { n: 1, t: NOW }]]) })).items;
    const html = paletteMarkup(items, 1, EMPTY_HINT);
    expect(html).toBe(
      '<div class="sec">Workspace projects</div>' +
        '<div class="it" data-pi="0"><span class="ic">▤</span><span class="lb"><bdi><mark>qu</mark>arn</bdi></span><span class="p"><bdi>W · /p/quarn</bdi></span></div>' +
        '<div class="sec">Jump to</div>' +
        '<div class="it on" data-pi="1"><span class="ic">↪</span><span class="lb"><bdi><mark>qu</mark>ux</bdi></span><span class="p"><bdi>/s/quux</bdi></span></div>' +
        '<div class="msg">Type to search this folder and everything under it. Start with &gt; for commands.</div>',
    );
  });
});
