// The sidebar's contents as data: its sections in order (places, pins,
// workspaces, drives, SSH hosts), each item with its label, icon markup,
// destination and the kind of context menu it has; the entries of those
// menus; and the edits of the pinned folders.

import { menuLine } from "./actions";
import type { ActionId, MenuEntry } from "./actions";
import { workspaceColour } from "./colours";
import { icon } from "./icons";
import type { IconName } from "./icons";
import type { PathOps } from "./paths";
import type { Location, Opener, Place, Platform } from "./types";
import type { WorkspaceMap } from "./workspaces";

export interface SideItem {
  /** The identity key of the item's location: the current one is marked. */
  key: string;
  label: string;
  /** Markup of the icon column. */
  ico: string;
  to: Location;
  menu: "folder" | "workspace" | null;
  count?: number;
}

export interface SideSection {
  heading: string;
  /** The heading's "+" button: its element id and the action it runs. */
  plus?: { id: string; action: ActionId };
  items: SideItem[];
  /** Shown in place of the items when there are none. */
  none?: string;
}

export interface SideSources {
  places: Place[];
  pinned: string[];
  workspaces: WorkspaceMap;
  hosts: string[];
  paths: PathOps;
}

const PLACE_ICONS: Record<string, IconName> = {
  home: "home",
  desktop: "desktop",
  downloads: "downloads",
  documents: "documents",
  pictures: "pictures",
};

export function sideSections({ places, pinned, workspaces, hosts, paths }: SideSources): SideSection[] {
  const folder = (path: string, label: string, ico: string): SideItem => ({
    key: path,
    label,
    ico,
    to: { kind: "local", path },
    menu: "folder",
  });
  const sections: SideSection[] = [
    {
      heading: "Places",
      items: places.filter((p) => p.kind !== "drive").map((p) => folder(p.path, p.name, icon(PLACE_ICONS[p.kind] ?? "folder"))),
    },
  ];
  if (pinned.length > 0) {
    sections.push({ heading: "Pinned", items: pinned.map((p) => folder(p, paths.baseName(p), icon("star"))) });
  }
  sections.push(
    {
      heading: "Workspaces",
      plus: { id: "newWs", action: "newWorkspace" },
      items: [...workspaces].map(([name, members], i) => ({
        key: "ws:" + name,
        label: name,
        ico: `<span class="dot" style="background:${workspaceColour(i)}"></span>`,
        to: { kind: "workspace", name },
        menu: "workspace",
        count: members.length,
      })),
      none: "None yet · right-click a project",
    },
    {
      heading: "Drives",
      items: places.filter((p) => p.kind === "drive").map((p) => folder(p.path, p.name, icon("drive"))),
    },
    {
      heading: "Remote (SSH)",
      plus: { id: "addHost", action: "connectSsh" },
      items: hosts.map((h) => ({ key: "ssh-host:" + h, label: h, ico: icon("server"), to: { kind: "ssh", host: h, path: "" }, menu: null })),
      none: "Hosts from ~/.ssh/config show here",
    },
  );
  return sections;
}

/** The context menu of a sidebar item: a workspace's, or a folder's (a place, a pin, a drive). */
export function sideMenu(item: SideItem, platform: Platform, openers: readonly Opener[], pinned: readonly string[]): MenuEntry[] {
  if (item.menu === "workspace") {
    const input = { name: item.label };
    return [menuLine("renameWorkspace", platform, input), menuLine("deleteWorkspace", platform, input)];
  }
  const path = item.key;
  return [
    menuLine("openTab", platform, { path }, { plain: true }),
    ...openers.map((o) => menuLine("openIn", platform, { target: o.id, path }, { details: [o.label] })),
    "separator",
    pinned.includes(path) ? menuLine("unpin", platform, { path }) : menuLine("pin", platform, { path }, { wording: "pinItem" }),
  ];
}

/** Pins a folder at the end of the pinned list, unless it is pinned. */
export function pinPath(pinned: string[], path: string): void {
  if (!pinned.includes(path)) pinned.push(path);
}

export function unpinPath(pinned: string[], path: string): void {
  const at = pinned.indexOf(path);
  if (at >= 0) pinned.splice(at, 1);
}
