import { describe, expect, it } from "vitest";
import { contextMenu } from "../../page/src/menu";
import type { MenuContext, MenuEntry } from "../../page/src/menu";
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
      "a file and a folder: no open, rename or pin",
      { selected: [entry("a.txt"), folder("src")] },
      [
        "—",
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
      ["—", "Cut [Ctrl+X]", "Copy [Ctrl+C]", "Copy path [Ctrl+Shift+C]", "Move to Recycle Bin [Del]"],
    ],
  ])("%s", (_, more, expected) => {
    expect(shown(contextMenu(ctx(more)))).toEqual(expected);
  });

  it("in a workspace offers to remove the selection from it", () => {
    const items = contextMenu(
      ctx({ loc: { kind: "workspace", name: "Tools" }, selected: [folder("a"), folder("b")], workspaces: new Map([["Tools", ["/f/a", "/f/b"]]]) }),
    );
    expect(shown(items).slice(-3)).toEqual(['Add to workspace "Tools"', "Add to new workspace…", 'Remove from "Tools"']);
    expect(items.at(-1)).toMatchObject({ step: { do: "removeFromWorkspace", name: "Tools", paths: ["/f/a", "/f/b"] } });
  });

  it("acts on the paths, the opener and the folders it names", () => {
    const items = contextMenu(ctx({ selected: [folder("src"), entry("a.txt"), folder("doc")], workspaces: new Map([["W", []]]) }));
    const step = (label: string) => items.find((i) => i !== "separator" && i.label === label);
    expect(step("Copy path")).toMatchObject({ step: { do: "copyText", text: "/f/src\n/f/a.txt\n/f/doc" } });
    expect(step('Add to workspace "W"')).toMatchObject({ step: { do: "addToWorkspace", name: "W", paths: ["/f/src", "/f/doc"] } });
    expect(step("Add to new workspace…")).toMatchObject({ step: { do: "addToNewWorkspace", initial: "" } });
    const one = contextMenu(ctx({ selected: [folder("src")], paths: windowsPaths }));
    expect(one.find((i) => i !== "separator" && i.label === "Add to new workspace…")).toMatchObject({ step: { initial: "src" } });
    expect(one.find((i) => i !== "separator" && i.label === "Open in Terminal")).toMatchObject({
      step: { do: "openIn", target: "terminal", path: "/f/src" },
    });
    expect(one.find((i) => i !== "separator" && i.label === "Show in File Explorer")).toMatchObject({
      step: { do: "openIn", target: "explorer", path: "/f/src" },
    });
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
    const items = contextMenu(ctx({ loc: remote, selected: [folder("www", { path: "/srv/www" })] }));
    const step = (label: string) => items.find((i) => i !== "separator" && i.label === label);
    expect(step("Copy scp path")).toMatchObject({ step: { do: "copyText", text: "pi@box:/srv/www" } });
    expect(step("SSH terminal here")).toMatchObject({ step: { do: "sshOpen", target: "terminal", host: "pi@box", path: "/srv/www" } });
    expect(step("Download to Downloads")).toMatchObject({ step: { do: "download", host: "pi@box", path: "/srv/www" } });
    const here = contextMenu(ctx({ loc: remote }));
    expect(here[0]).toMatchObject({ step: { do: "sshOpen", target: "vscode", host: "pi@box", path: "/srv" } });
  });
});
