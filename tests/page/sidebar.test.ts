import { describe, expect, it } from "vitest";
import { posixPaths } from "../../page/src/paths";
import { ACTIONS } from "../../page/src/actions";
import type { MenuEntry } from "../../page/src/actions";
import { pinPath, sideMenu, sideSections, unpinPath } from "../../page/src/sidebar";
import type { SideItem, SideSection } from "../../page/src/sidebar";
import type { Place } from "../../page/src/types";

const places: Place[] = [
  { name: "Home", path: "/home/ana", kind: "home" },
  { name: "Desktop", path: "/home/ana/Desktop", kind: "desktop" },
  { name: "/", path: "/", kind: "drive" },
  { name: "Music", path: "/home/ana/Music", kind: "music" },
  { name: "usb", path: "/media/ana/usb", kind: "drive" },
];

/** Sections as text: "## heading [+id → action]", items as "label → key (count)", "(none text)". */
function outline(sections: SideSection[]): string[] {
  return sections.flatMap((s) => [
    `## ${s.heading}` + (s.plus ? ` [+${s.plus.id} → ${s.plus.action}]` : ""),
    ...s.items.map((i) => `${i.label} → ${i.key}` + (i.count !== undefined ? ` (${i.count})` : "") + (i.menu ? ` {${i.menu}}` : "")),
    ...(s.items.length === 0 && s.none ? [`(${s.none})`] : []),
  ]);
}

describe("the sidebar's sections", () => {
  it("lists places, pins, workspaces, drives and hosts in order", () => {
    const sections = sideSections({
      places,
      pinned: ["/src/quarn", "/tmp/"],
      workspaces: new Map([["Tools", ["/a", "/b"]], ["Empty", []]]),
      hosts: ["dev-box", "ana@pi"],
      paths: posixPaths,
    });
    expect(outline(sections)).toEqual([
      "## Places",
      "Home → /home/ana {folder}",
      "Desktop → /home/ana/Desktop {folder}",
      "Music → /home/ana/Music {folder}",
      "## Pinned",
      "quarn → /src/quarn {folder}",
      "tmp → /tmp/ {folder}",
      "## Workspaces [+newWs → newWorkspace]",
      "Tools → ws:Tools (2) {workspace}",
      "Empty → ws:Empty (0) {workspace}",
      "## Drives",
      "/ → / {folder}",
      "usb → /media/ana/usb {folder}",
      "## Remote (SSH) [+addHost → connectSsh]",
      "dev-box → ssh-host:dev-box",
      "ana@pi → ssh-host:ana@pi",
    ]);
    expect(sections[4].items[0].to).toEqual({ kind: "ssh", host: "dev-box", path: "" });
    expect(sections[2].items[1].to).toEqual({ kind: "workspace", name: "Empty" });
  });

  it("has no pinned section without pins, and says so for no workspaces and no hosts", () => {
    const sections = sideSections({ places: [], pinned: [], workspaces: new Map(), hosts: [], paths: posixPaths });
    expect(outline(sections)).toEqual([
      "## Places",
      "## Workspaces [+newWs → newWorkspace]",
      "(None yet · right-click a project)",
      "## Drives",
      "## Remote (SSH) [+addHost → connectSsh]",
      "(Hosts from ~/.ssh/config show here)",
    ]);
  });

  it("gives places their icons (a folder for unknown kinds) and workspaces their colour by position", () => {
    const [placeSection, workspaceSection] = sideSections({
      places,
      pinned: [],
      workspaces: new Map([["A", []], ["B", []], ["C", []], ["D", []], ["E", []], ["F", []], ["G", []]]),
      hosts: [],
      paths: posixPaths,
    });
    expect(placeSection.items[0].ico).toContain('<path d="M3 11l9-7.5 9 7.5"/>');
    expect(placeSection.items[2].ico).toContain('<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8');
    const colours = workspaceSection.items.map((i) => /background:(#[0-9a-f]+)/.exec(i.ico)![1]);
    expect(colours).toEqual(["#7a5af5", "#e07a2f", "#2fa36b", "#c43d6e", "#2f8fd3", "#b59a1a", "#7a5af5"]);
  });
});

describe("the sidebar's context menus", () => {
  const openers = [
    { id: "vscode", label: "VS Code" },
    { id: "terminal", label: "Terminal" },
  ];
  const [home] = sideSections({ places, pinned: [], workspaces: new Map(), hosts: [], paths: posixPaths })[0].items;
  const tools: SideItem = { key: "ws:Tools", label: "Tools", ico: "", to: { kind: "workspace", name: "Tools" }, menu: "workspace" };
  // Each entry as "label → action input", separators as "—".
  const shown = (entries: MenuEntry[]) =>
    entries.map((e) => (e === "separator" ? "—" : `${e.label}${e.kbd ? ` [${e.kbd}]` : ""} → ${e.action} ${JSON.stringify(e.input)}`));

  it.each<[string, SideItem, string[], string[]]>([
    [
      "a folder not pinned",
      home,
      [],
      [
        'Open in new tab → openTab {"path":"/home/ana"}',
        'Open in VS Code → openIn {"target":"vscode","path":"/home/ana"}',
        'Open in Terminal → openIn {"target":"terminal","path":"/home/ana"}',
        "—",
        'Pin → pin {"path":"/home/ana"}',
      ],
    ],
    [
      "a pinned folder",
      home,
      ["/home/ana"],
      [
        'Open in new tab → openTab {"path":"/home/ana"}',
        'Open in VS Code → openIn {"target":"vscode","path":"/home/ana"}',
        'Open in Terminal → openIn {"target":"terminal","path":"/home/ana"}',
        "—",
        'Unpin → unpin {"path":"/home/ana"}',
      ],
    ],
    [
      "a workspace",
      tools,
      [],
      ['Rename workspace → renameWorkspace {"name":"Tools"}', 'Delete workspace (keeps files) → deleteWorkspace {"name":"Tools"}'],
    ],
  ])("%s", (_, item, pinned, expected) => {
    const entries = sideMenu(item, "linux", openers, pinned);
    expect(shown(entries)).toEqual(expected);
    for (const e of entries) if (e !== "separator") expect(Object.keys(ACTIONS)).toContain(e.action);
  });
});

describe("pinning", () => {
  it.each<[string, string[], (pinned: string[], path: string) => void, string, string[]]>([
    ["pins at the end", ["/a"], pinPath, "/b", ["/a", "/b"]],
    ["pins a pinned folder once", ["/a", "/b"], pinPath, "/a", ["/a", "/b"]],
    ["unpins keeping the order", ["/a", "/b", "/c"], unpinPath, "/b", ["/a", "/c"]],
    ["unpins a folder not pinned: nothing changes", ["/a"], unpinPath, "/b", ["/a"]],
  ])("%s", (_, before, edit, path, after) => {
    const pinned = [...before];
    edit(pinned, path);
    expect(pinned).toEqual(after);
  });
});
