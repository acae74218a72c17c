// Start-up: read the settings, attach every handler, fetch the three lists
// the page keeps for its lifetime, restore the last location (never an SSH
// one, nor a workspace that is gone) and list it.

import "./style.css";
import { platform } from "./bridge";
import { call } from "./command";
import { later } from "./later";
import { openEntry, reload } from "./nav";
import { localPaths } from "./paths";
import { readSettings } from "./settings";
import { selectedEntries, state, storage } from "./state";
import { newTab } from "./tabs";
import type { Location, Opener, Place } from "./types";
import { el } from "./ui/dom";
import { attachFilter } from "./ui/filterbox";
import { attachHeader } from "./ui/header";
import { attachKeys } from "./ui/keys";
import { attachListMouse } from "./ui/listmouse";
import { attachMenu } from "./ui/menu";
import { attachRows } from "./ui/rows";
import { attachSidebar } from "./ui/sidebar";
import { attachStatus, drawStatus } from "./ui/status";
import { attachTabstrip } from "./ui/tabstrip";
import { attachToolbar } from "./ui/toolbar";
import { attachViewbar, syncChecks } from "./ui/viewbar";

const list = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);

/** The location to start in: the last one, except SSH and vanished workspaces. */
export function startLocation(last: Location, workspaces: Map<string, string[]>): Location {
  if (last.kind === "ssh") return { kind: "local", path: "" };
  if (last.kind === "workspace" && !workspaces.has(last.name)) return { kind: "local", path: "" };
  return last;
}

async function start(): Promise<void> {
  state.platform = platform();
  state.paths = localPaths(state.platform);
  state.settings = readSettings(storage());
  state.tabs = [newTab({ kind: "local", path: "" })];
  syncChecks();

  attachToolbar();
  attachFilter(() => {
    const [first] = selectedEntries();
    if (first) void openEntry(first);
  });
  attachTabstrip();
  attachSidebar();
  attachViewbar();
  attachHeader();
  attachRows();
  attachListMouse();
  attachStatus();
  attachMenu();
  attachKeys();

  const [places, openers, hosts] = await Promise.all([
    call<Place[]>("places"),
    call<Opener[]>("openers"),
    call<string[]>("ssh_hosts"),
  ]);
  state.places = list(places);
  state.openers = list(openers);
  state.hosts = list(hosts);
  for (const host of state.settings.sshExtra) if (!state.hosts.includes(host)) state.hosts.push(host);

  state.tabs = [newTab(startLocation(state.settings.lastLoc, state.settings.workspaces))];
  state.active = 0;
  await reload();
  el("list").focus();
  document.documentElement.dataset.started = "1";

  setTimeout(() => {
    later.checkUpdate?.(true);
    drawStatus();
  }, 3000);
}

void start();
