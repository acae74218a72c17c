// The sidebar: places, pins, workspaces, drives and SSH hosts, each item
// leading to its location, with the context menus of places and workspaces
// (their entries come from sidebar.ts) and the flows that ask for a
// workspace's or a host's name.

import { buttonTitle } from "../actions";
import { escapeHtml } from "../escape";
import { icon } from "../icons";
import { identityKey } from "../location";
import { navigate } from "../nav";
import { perform } from "../perform";
import { invalidate } from "../redraw";
import { pinPath, sideMenu, sideSections, unpinPath } from "../sidebar";
import type { SideItem, SideSection } from "../sidebar";
import { save, state, tab } from "../state";
import type { View } from "../views";
import { addWorkspace, deleteWorkspace, renameWorkspace } from "../workspaces";
import type { WorkspaceMap } from "../workspaces";
import { ask } from "./dialog";
import { el } from "./dom";
import { showMenu } from "./menu";
import { nameHtml, nameText } from "../names";

let items: SideItem[] = [];

function itemMarkup(item: SideItem, index: number, current: string): string {
  return (
    `<button class="si${item.key === current ? " on" : ""}" data-n="${index}" title="${escapeHtml(nameText(item.label))}">` +
    `<span class="ic">${item.ico}</span><span class="lb">${nameHtml(item.label)}</span>` +
    (item.count !== undefined ? `<span class="cnt">${item.count}</span>` : "") +
    "</button>"
  );
}

function sectionMarkup(section: SideSection, current: string): string {
  const plus = section.plus;
  let html =
    `<div class="sh"><span>${escapeHtml(section.heading)}</span>` +
    (plus
      ? `<button id="${plus.id}" class="plus" title="${escapeHtml(buttonTitle(plus.action, state.platform))}">${icon("plus", 13)}</button>`
      : "") +
    "</div>";
  for (const item of section.items) {
    items.push(item);
    html += itemMarkup(item, items.length - 1, current);
  }
  if (section.items.length === 0 && section.none) html += `<div class="none">${escapeHtml(section.none)}</div>`;
  return html;
}

function drawSidebar(): void {
  const { places, hosts, paths } = state;
  const { pinned, workspaces } = state.settings;
  const current = identityKey(tab().loc);
  items = [];
  el("side").innerHTML = sideSections({ places, pinned, workspaces, hosts, paths })
    .map((section) => sectionMarkup(section, current))
    .join("");
}

function changePins(edit: (pinned: string[], path: string) => void, path: string): void {
  edit(state.settings.pinned, path);
  save("pinned");
  invalidate("sidebar");
}

function changeWorkspaces(edit: (workspaces: WorkspaceMap) => void): void {
  edit(state.settings.workspaces);
  save("workspaces");
  invalidate("sidebar");
}

async function newWorkspace(): Promise<void> {
  const name = await ask("New workspace", "Group projects without moving them.", "", "Create");
  if (name) changeWorkspaces((w) => addWorkspace(w, name));
}

async function askRenameWorkspace(old: string): Promise<void> {
  const name = await ask("Rename workspace", "", old, "Rename");
  if (name && name !== old) changeWorkspaces((w) => renameWorkspace(w, old, name));
}

async function connectOverSsh(): Promise<void> {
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

function wireSidebar(): void {
  const side = el("side");
  side.addEventListener("click", (e) => {
    const target = e.target as Element;
    const plus = target.closest<HTMLElement>(".plus");
    if (plus?.id === "newWs") return void perform("newWorkspace");
    if (plus?.id === "addHost") return void perform("connectSsh");
    const button = target.closest<HTMLElement>("[data-n]");
    const item = button ? items[Number(button.dataset.n)] : undefined;
    if (item) perform("goTo", { to: item.to });
  });
  side.addEventListener("contextmenu", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-n]");
    const item = button ? items[Number(button.dataset.n)] : undefined;
    if (!item?.menu) return;
    e.preventDefault();
    showMenu(e.clientX, e.clientY, sideMenu(item, state.platform, state.openers, state.settings.pinned));
  });
}

export const sidebarView: View = {
  draws: { sidebar: drawSidebar },
  wire: wireSidebar,
  actions: {
    newWorkspace: () => void newWorkspace(),
    connectSsh: () => void connectOverSsh(),
    pin({ path }) {
      if (path !== undefined) changePins(pinPath, path);
    },
    unpin({ path }) {
      if (path !== undefined) changePins(unpinPath, path);
    },
    renameWorkspace({ name }) {
      if (name !== undefined) void askRenameWorkspace(name);
    },
    deleteWorkspace({ name }) {
      if (name !== undefined) changeWorkspaces((w) => deleteWorkspace(w, name));
    },
  },
};
