// The sidebar: places, pins, workspaces, drives and SSH hosts, each item
// leading to its location, with the context menus of places and workspaces.

import { workspaceColour } from "../colours";
import { escapeHtml } from "../escape";
import { icon } from "../icons";
import type { IconName } from "../icons";
import { identityKey } from "../location";
import { navigate, openIn, openTab } from "../nav";
import { save, state, tab } from "../state";
import type { Location } from "../types";
import { ask } from "./dialog";
import { el } from "./dom";
import type { MenuItem } from "./menu";
import { showMenu } from "./menu";

interface SideItem {
  key: string;
  label: string;
  /** Markup of the icon column. */
  ico: string;
  to: Location;
  /** Which context menu the item has. */
  menu: "folder" | "workspace" | null;
  count?: number;
}

const PLACE_ICONS: Record<string, IconName> = {
  home: "home",
  desktop: "desktop",
  downloads: "downloads",
  documents: "documents",
  pictures: "pictures",
};

let items: SideItem[] = [];

function itemMarkup(item: SideItem, index: number, current: string): string {
  const label = escapeHtml(item.label);
  return (
    `<button class="si${item.key === current ? " on" : ""}" data-n="${index}" title="${label}">` +
    `<span class="ic">${item.ico}</span><span class="lb">${label}</span>` +
    (item.count !== undefined ? `<span class="cnt">${item.count}</span>` : "") +
    "</button>"
  );
}

function heading(text: string, plus?: { id: string; title: string }): string {
  return (
    `<div class="sh"><span>${escapeHtml(text)}</span>` +
    (plus ? `<button id="${plus.id}" class="plus" title="${plus.title}">${icon("plus", 13)}</button>` : "") +
    "</div>"
  );
}

export function drawSidebar(): void {
  const local = (path: string): Location => ({ kind: "local", path });
  const folder = (path: string, label: string, ico: string): SideItem => ({ key: path, label, ico, to: local(path), menu: "folder" });
  const places = state.places.filter((p) => p.kind !== "drive").map((p) => folder(p.path, p.name, icon(PLACE_ICONS[p.kind] ?? "folder")));
  const pins = state.settings.pinned.map((p) => folder(p, state.paths.baseName(p), icon("star")));
  const workspaces = [...state.settings.workspaces].map(([name, members], i): SideItem => ({
    key: "ws:" + name,
    label: name,
    ico: `<span class="dot" style="background:${workspaceColour(i)}"></span>`,
    to: { kind: "workspace", name },
    menu: "workspace",
    count: members.length,
  }));
  const drives = state.places.filter((p) => p.kind === "drive").map((p) => folder(p.path, p.name, icon("drive")));
  const hosts = state.hosts.map((h): SideItem => ({ key: "ssh-host:" + h, label: h, ico: icon("server"), to: { kind: "ssh", host: h, path: "" }, menu: null }));

  items = [];
  const current = identityKey(tab().loc);
  const section = (list: SideItem[]) =>
    list
      .map((item) => {
        items.push(item);
        return itemMarkup(item, items.length - 1, current);
      })
      .join("");

  let html = heading("Places") + section(places);
  if (pins.length > 0) html += heading("Pinned") + section(pins);
  html += heading("Workspaces", { id: "newWs", title: "New workspace" });
  html += workspaces.length > 0 ? section(workspaces) : '<div class="none">None yet · right-click a project</div>';
  html += heading("Drives") + section(drives);
  html += heading("Remote (SSH)", { id: "addHost", title: "Connect to an SSH host" });
  html += hosts.length > 0 ? section(hosts) : '<div class="none">Hosts from ~/.ssh/config show here</div>';
  el("side").innerHTML = html;
}

export function togglePin(path: string): void {
  const pinned = state.settings.pinned;
  const at = pinned.indexOf(path);
  if (at >= 0) pinned.splice(at, 1);
  else pinned.push(path);
  save("pinned");
  drawSidebar();
}

export async function newWorkspace(): Promise<void> {
  const name = await ask("New workspace", "Group projects without moving them.", "", "Create");
  if (!name) return;
  const ws = state.settings.workspaces;
  if (!ws.has(name)) ws.set(name, []);
  save("workspaces");
  drawSidebar();
}

async function renameWorkspace(old: string): Promise<void> {
  const name = await ask("Rename workspace", "", old, "Rename");
  if (!name || name === old) return;
  const ws = state.settings.workspaces;
  const members = ws.get(old) ?? [];
  ws.delete(old);
  ws.delete(name);
  ws.set(name, members);
  save("workspaces");
  drawSidebar();
}

function deleteWorkspace(name: string): void {
  state.settings.workspaces.delete(name);
  save("workspaces");
  drawSidebar();
}

export async function connectOverSsh(): Promise<void> {
  const answer = await ask(
    "Connect over SSH",
    "Enter user@host or a Host from ~/.ssh/config. Quarn uses your SSH keys (no passwords).",
    "",
    "Connect",
  );
  if (answer === null) return;
  const host = answer.trim().replace(/^ssh\s+/, "");
  if (host === "") return;
  if (!state.hosts.includes(host)) {
    state.hosts.push(host);
    if (!state.settings.sshExtra.includes(host)) {
      state.settings.sshExtra.push(host);
      save("sshExtra");
    }
  }
  await navigate({ kind: "ssh", host, path: "" });
}

function menuFor(item: SideItem): MenuItem[] {
  if (item.menu === "workspace") {
    const name = item.label;
    return [
      { label: "Rename workspace", act: () => void renameWorkspace(name) },
      { label: "Delete workspace (keeps files)", act: () => deleteWorkspace(name) },
    ];
  }
  const path = item.key;
  return [
    { label: "Open in new tab", act: () => void openTab({ kind: "local", path }) },
    ...state.openers.map((o): MenuItem => ({ label: "Open in " + o.label, act: () => void openIn(o.id, path) })),
    "separator",
    { label: state.settings.pinned.includes(path) ? "Unpin" : "Pin", act: () => togglePin(path) },
  ];
}

export function attachSidebar(): void {
  const side = el("side");
  side.addEventListener("click", (e) => {
    const target = e.target as Element;
    if (target.closest("#newWs")) return void newWorkspace();
    if (target.closest("#addHost")) return void connectOverSsh();
    const button = target.closest<HTMLElement>("[data-n]");
    const item = button ? items[Number(button.dataset.n)] : undefined;
    if (item) void navigate(item.to);
  });
  side.addEventListener("contextmenu", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-n]");
    const item = button ? items[Number(button.dataset.n)] : undefined;
    if (!item?.menu) return;
    e.preventDefault();
    showMenu(e.clientX, e.clientY, menuFor(item));
  });
}
