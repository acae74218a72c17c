import { describe, expect, it } from "vitest";
import { ACTIONS, shortcut } from "../../page/src/actions";
import type { MenuEntry } from "../../page/src/actions";
import { contextMenu } from "../../page/src/menu";
import type { MenuContext } from "../../page/src/menu";
import { posixPaths, windowsPaths } from "../../page/src/paths";
import type { Entry } from "../../page/src/types";
import { entry } from "./entries";

const folder = (name: string, more: Partial<Entry> = {}) => entry(name, { is_dir: true, ...more });
const OPENERS = [
  { id: "vscode", label: "VS Code" },
  { id: "explorer", label: "File Explorer" },
  { id: "terminal", label: "Terminal" },
];

function ctx(more: Partial<MenuContext>): MenuContext {
  return {
    platform: "windows",
    loc: { kind: "local", path: "/f" },
    selected: [],
    openers: OPENERS,
    pinned: [],
    workspaces: new Map(),
    clipboard: 0,
    paths: posixPaths,
    ...more,
  };
}

// Each item as "label [shortcut]", separators as "—".
const shown = (items: MenuEntry[]) => items.map((i) => (i === "separator" ? "—" : i.kbd ? `${i.label} [${i.kbd}]` : i.label));

describe("the context menu with a selection in a local folder", () => {
  it.each<[string, Partial<MenuContext>, string[]]>([
    [
      "one file: opened, shown in the file manager, no folder items",
      { selected: [entry("a.txt")] },
      [
        "Open [Enter]",
        "Open in VS Code",
        "Open in Terminal",
        "Show in File Explorer",
        "—",
        "Cut [Ctrl+X]",
        "Copy [Ctrl+C]",
        "Copy path [Ctrl+Shift+C]",
        "Rename [F2]",
        "Move to Recycle Bin [Del]",
      ],
    ],
    [
      "one file without openers, on Linux",
      { selected: [entry("a.txt")], openers: [], platform: "linux" },
      [
        "Open [Enter]",
        "Show in Files",
        "—",
        "Cut [Ctrl+X]",
        "Copy [Ctrl+C]",
        "Copy path [Ctrl+Shift+C]",
        "Rename [F2]",
        "Move to Trash [Del]",
      ],
    ],
    [
      "one .NET folder, not pinned, two workspaces",
      {
        selected: [folder("app", { project: ".NET" })],
        workspaces: new Map([
          ["Tools", []],
          ["Work", ["/x"]],
        ]),
      },
      [
        "Open [Enter]",
        "Open in new tab [Ctrl+Enter]",
        "Open in VS Code",
        "Open in Terminal",
        "Open in Visual Studio",
        "Show in File Explorer",
        "—",
        "Cut [Ctrl+X]",
        "Copy [Ctrl+C]",
        "Copy path [Ctrl+Shift+C]",
        "Rename [F2]",
        "Move to Recycle Bin [Del]",
        "—",
        "Pin to sidebar",
        'Add to workspace "Tools"',
        'Add to workspace "Work"',
        "Add to new workspace…",
      ],
    ],
    [
      "one pinned folder",
      { selected: [folder("src")], pinned: ["/f/src"], openers: [] },
      [
        "Open [Enter]",
        "Open in new tab [Ctrl+Enter]",
        "Show in File Explorer",
        "—",
        "Cut [Ctrl+X]",
        "Copy [Ctrl+C]",
        "Copy path [Ctrl+Shift+C]",
        "Rename [F2]",
        "Move to Recycle Bin [Del]",
        "—",
        "Unpin",
        "Add to new workspace…",
      ],
    ],
    [
      "a file and a folder: no open, rename or pin, and no separator before the first line",
      { selected: [entry("a.txt"), folder("src")] },
      [
        "Cut [Ctrl+X]",
        "Copy [Ctrl+C]",
        "Copy path [Ctrl+Shift+C]",
        "Move to Recycle Bin [Del]",
        "—",
        "Add to new workspace…",
      ],
    ],
    [
      "two files: no folder section",
      { selected: [entry("a.txt"), entry("b.txt")] },
      ["Cut [Ctrl+X]", "Copy [Ctrl+C]", "Copy path [Ctrl+Shift+C]", "Move to Recycle Bin [Del]"],
    ],
  ])("%s", (_, more, expected) => {
    expect(shown(contextMenu(ctx(more)))).toEqual(expected);
  });

  it.each<[string, Partial<MenuContext>]>([
    ["two files", { selected: [entry("a.txt"), entry("b.txt")] }],
    ["two folders", { selected: [folder("a"), folder("b")], openers: [] }],
    ["two folders in a workspace", { loc: { kind: "workspace", name: "W" }, selected: [folder("a"), folder("b")] }],
    ["one file, no openers", { selected: [entry("a.txt")], openers: [] }],
    ["nothing selected", { selected: [] }],
    ["nothing selected in a workspace", { loc: { kind: "workspace", name: "W" }, selected: [] }],
    ["a remote file", { loc: { kind: "ssh", host: "h", path: "/" }, selected: [entry("a.txt")] }],
  ])("%s: separators only between groups", (_, more) => {
    const items = shown(contextMenu(ctx(more)));
    expect(items.length).toBeGreaterThan(0);
    expect(items[0]).not.toBe("—");
    expect(items.at(-1)).not.toBe("—");
    expect(items.join("|")).not.toContain("—|—");
  });

  it("in a workspace offers to remove the selection from it", () => {
    const items = contextMenu(
      ctx({ loc: { kind: "workspace", name: "Tools" }, selected: [folder("a"), folder("b")], workspaces: new Map([["Tools", ["/f/a", "/f/b"]]]) }),
    );
    expect(shown(items).slice(-3)).toEqual(['Add to workspace "Tools"', "Add to new workspace…", 'Remove from "Tools"']);
    expect(items.at(-1)).toEqual({ label: 'Remove from "Tools"', action: "removeFromWorkspace", input: { name: "Tools", paths: ["/f/a", "/f/b"] } });
  });

  it("runs the selection's actions on the selection, and names what the others act on", () => {
    const items = contextMenu(ctx({ selected: [folder("src"), entry("a.txt"), folder("doc")], workspaces: new Map([["W", []]]) }));
    const call = (label: string) => items.find((i) => i !== "separator" && i.label === label);
    expect(call("Cut")).toEqual({ label: "Cut", kbd: "Ctrl+X", action: "cut" });
    expect(call("Copy path")).toEqual({ label: "Copy path", kbd: "Ctrl+Shift+C", action: "copyPaths" });
    expect(call('Add to workspace "W"')).toMatchObject({ action: "addToWorkspace", input: { name: "W", paths: ["/f/src", "/f/doc"] } });
    expect(call("Add to new workspace…")).toMatchObject({ action: "addToNewWorkspace", input: { name: "" } });
    const one = contextMenu(ctx({ selected: [folder("src")], paths: windowsPaths }));
    const oneCall = (label: string) => one.find((i) => i !== "separator" && i.label === label);
    expect(oneCall("Open")).toEqual({ label: "Open", kbd: "Enter", action: "open" });
    expect(oneCall("Add to new workspace…")).toMatchObject({ input: { name: "src" } });
    expect(oneCall("Open in Terminal")).toMatchObject({ action: "openIn", input: { target: "terminal", path: "/f/src" } });
    expect(oneCall("Show in File Explorer")).toMatchObject({ action: "openIn", input: { target: "explorer", path: "/f/src" } });
    expect(oneCall("Pin to sidebar")).toMatchObject({ action: "pin", input: { path: "/f/src" } });
  });
});

describe("Open With in the context menu", () => {
  const apps = [
    { id: "editor.desktop", name: "Text Editor", default: true },
    { id: "quarn.desktop", name: "Quarn", default: false },
  ];

  it("lists the file's applications, the default first, and the chooser, after the openers", () => {
    const items = contextMenu(ctx({ selected: [entry("a.txt")], openers: [], platform: "linux", applications: apps, chooser: true }));
    expect(shown(items).slice(0, 6)).toEqual([
      "Open [Enter]",
      "Show in Files",
      "Open with Text Editor",
      "Open with Quarn",
      "Other application…",
      "—",
    ]);
    const call = (label: string) => items.find((i) => i !== "separator" && i.label === label);
    expect(call("Open with Quarn")).toEqual({ label: "Open with Quarn", action: "openWith", input: { target: "quarn.desktop", path: "/f/a.txt" } });
    expect(call("Other application…")).toEqual({ label: "Other application…", action: "openWithOther", input: { path: "/f/a.txt" } });
  });

  it("offers nothing for several entries, and no chooser where the host has none", () => {
    const several = contextMenu(ctx({ selected: [entry("a.txt"), entry("b.txt")], applications: apps, chooser: true }));
    expect(shown(several).some((l) => l.startsWith("Open with") || l === "Other application…")).toBe(false);
    const noChooser = contextMenu(ctx({ selected: [entry("a.txt")], applications: apps, chooser: false }));
    expect(shown(noChooser)).not.toContain("Other application…");
    expect(shown(noChooser)).toContain("Open with Text Editor");
  });
});

describe("the context menu without a selection", () => {
  it.each<[string, Partial<MenuContext>, string[]]>([
    [
      "a local folder, with openers (File Explorer included) and a clipboard",
      { clipboard: 3 },
      [
        "Open folder in VS Code",
        "Open folder in File Explorer",
        "Open folder in Terminal",
        "—",
        "New folder [Ctrl+Shift+N]",
        "Paste 3 item(s) [Ctrl+V]",
        "Pin this folder",
        "Copy folder path",
        "Refresh [F5]",
      ],
    ],
    [
      "a pinned local folder, nothing on the clipboard, no openers",
      { pinned: ["/f"], openers: [] },
      ["—", "New folder [Ctrl+Shift+N]", "Unpin this folder", "Copy folder path", "Refresh [F5]"],
    ],
    ["a workspace, which has no folder of its own", { loc: { kind: "workspace", name: "W" }, clipboard: 2 }, ["Refresh [F5]"]],
  ])("%s", (_, more, expected) => {
    expect(shown(contextMenu(ctx(more)))).toEqual(expected);
  });
});

describe("the context menu of an SSH location", () => {
  const remote = { kind: "ssh", host: "pi@box", path: "/srv" } as const;
  it.each<[string, Entry[], string[]]>([
    ["nothing selected", [], ["Open in VS Code (Remote SSH)", "SSH terminal here", "Refresh [F5]"]],
    [
      "a folder first",
      [folder("www", { path: "/srv/www" }), entry("a.txt")],
      ["Open", "Open in VS Code (Remote SSH)", "SSH terminal here", "Download to Downloads", "—", "Copy remote path", "Copy scp path"],
    ],
    ["a file", [entry("a.txt", { path: "/srv/a.txt" })], ["Download to Downloads", "—", "Copy remote path", "Copy scp path"]],
  ])("%s", (_, selected, expected) => {
    expect(shown(contextMenu(ctx({ loc: remote, selected })))).toEqual(expected);
  });

  it("acts on the first selected entry, or the current folder", () => {
    const www = folder("www", { path: "/srv/www" });
    const items = contextMenu(ctx({ loc: remote, selected: [www, entry("a.txt")] }));
    const call = (label: string) => items.find((i) => i !== "separator" && i.label === label);
    expect(call("Open")).toEqual({ label: "Open", action: "open", input: { entry: www } });
    expect(call("Copy remote path")).toEqual({ label: "Copy remote path", action: "copyPaths", input: { paths: ["/srv/www"] } });
    expect(call("Copy scp path")).toMatchObject({ action: "copyPaths", input: { paths: ["pi@box:/srv/www"] } });
    expect(call("SSH terminal here")).toMatchObject({ action: "remoteTerminal", input: { host: "pi@box", path: "/srv/www" } });
    expect(call("Download to Downloads")).toMatchObject({ action: "download", input: { host: "pi@box", path: "/srv/www" } });
    const here = contextMenu(ctx({ loc: remote }));
    expect(here[0]).toMatchObject({ action: "remoteVsCode", input: { host: "pi@box", path: "/srv" } });
  });
});

describe("every context menu", () => {
  const w = new Map([["W", ["/f/src"]]]);
  const menus: [string, Partial<MenuContext>][] = [
    ["a file", { selected: [entry("a.txt", { project: ".NET" })], workspaces: w, clipboard: 1 }],
    ["a folder in a workspace", { loc: { kind: "workspace", name: "W" }, selected: [folder("src")], workspaces: w }],
    ["a local folder", { clipboard: 2, pinned: ["/f"] }],
    ["a workspace", { loc: { kind: "workspace", name: "W" } }],
    ["a remote folder", { loc: { kind: "ssh", host: "h", path: "/" } }],
    ["a remote selection", { loc: { kind: "ssh", host: "h", path: "/" }, selected: [folder("d", { path: "/d" })] }],
  ];

  it.each(menus)("over %s runs only actions of the table", (_, more) => {
    for (const item of contextMenu(ctx(more))) {
      if (item !== "separator") expect(Object.keys(ACTIONS), item.label).toContain(item.action);
    }
  });

  it.each(menus)("over %s shows an action's shortcut only as the table writes it", (_, more) => {
    for (const item of contextMenu(ctx(more))) {
      if (item === "separator" || item.kbd === undefined) continue;
      expect(item.kbd).toBe(shortcut(item.action));
    }
  });
});
