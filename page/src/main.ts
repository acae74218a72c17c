// Start-up: read the settings, register every view (its drawing, its events
// and the actions it performs), fetch the three lists the page keeps for its
// lifetime, restore the last location (never an SSH one, nor a workspace that
// is gone) and list it.
//
// The page's shape: pure modules hold the logic and the tables (actions.ts,
// listing.ts, cells.ts, ...); state.ts holds the state, which nav.ts and
// folder.ts change, marking the parts of the window they made stale
// (redraw.ts); the views in ui/ draw those parts at the next frame and turn
// events into changes and actions; every action runs through perform(), and
// every command goes through the client in commands.ts. Only this file knows
// every view.

import "./style.css";
import { platform } from "./bridge";
import * as commands from "./commands";
import { folderActions } from "./folder";
import { scheduleAutoFetch, syncActions } from "./gitsync";
import { followHost, listenToHost, openCalls, takeStartRequest } from "./hostevents";
import { goTo, navigationActions, reload } from "./nav";
import { localPaths } from "./paths";
import { perform, performCall, provide } from "./perform";
import { flush, invalidate } from "./redraw";
import { readSettings } from "./settings";
import { state, storage } from "./state";
import { newTab } from "./tabs";
import { updateActions } from "./updates";
import type { Location } from "./types";
import { el } from "./ui/dom";
import { dragDropView } from "./ui/dragdrop";
import { filterView } from "./ui/filterbox";
import { flowsView } from "./ui/flows";
import { jobsView } from "./ui/jobs";
import { headerView } from "./ui/header";
import { keysView } from "./ui/keys";
import { listMouseView } from "./ui/listmouse";
import { menuView } from "./ui/menu";
import { paletteView } from "./ui/palette";
import { fileListView } from "./ui/rows";
import { sidebarView } from "./ui/sidebar";
import { statusView } from "./ui/status";
import { tabstripView } from "./ui/tabstrip";
import { noticeView } from "./ui/notice";
import { toolbarView } from "./ui/toolbar";
import { viewbarView } from "./ui/viewbar";
import { bannersView } from "./ui/banners";
import { previewView } from "./ui/preview";
import { projectsView } from "./ui/projects";
import { syncView } from "./ui/gitsync";
import { registerView } from "./views";

// Every view of the window: each draws its parts, listens to its events and
// supplies the runs of its actions.
const VIEWS = [
  toolbarView,
  filterView,
  tabstripView,
  sidebarView,
  viewbarView,
  headerView,
  fileListView,
  listMouseView,
  projectsView,
  bannersView,
  previewView,
  statusView,
  noticeView,
  menuView,
  keysView,
  flowsView,
  jobsView,
  paletteView,
  dragDropView,
  syncView,
];

const list = <T>(value: T[] | undefined): T[] => (Array.isArray(value) ? value : []);

/** The location to start in: the last one, except SSH and vanished workspaces. */
function startLocation(last: Location, workspaces: Map<string, string[]>): Location {
  if (last.kind === "ssh") return { kind: "local", path: "" };
  if (last.kind === "workspace" && !workspaces.has(last.name)) return { kind: "local", path: "" };
  return last;
}

async function start(): Promise<void> {
  state.platform = platform();
  state.paths = localPaths(state.platform);
  state.settings = readSettings(storage());
  state.tabs = [newTab({ kind: "local", path: "" })];

  provide(navigationActions);
  provide(folderActions);
  provide(updateActions);
  provide(syncActions);
  for (const view of VIEWS) registerView(view);
  listenToHost();

  const [places, openers, hosts] = await Promise.all([
    commands.places(),
    commands.openers(),
    commands.sshHosts(),
  ]);
  state.places = list(places);
  state.openers = list(openers);
  state.hosts = list(hosts);
  for (const host of state.settings.sshExtra) if (!state.hosts.includes(host)) state.hosts.push(host);

  state.tabs = [newTab(startLocation(state.settings.lastLoc, state.settings.workspaces))];
  state.active = 0;
  // The view bar and the header need no listing: they show with the chrome,
  // which the reload draws before its listing arrives.
  invalidate("viewbar", "header");
  // A window opened on folders lists the first of them, not its last
  // location first; the others open in tabs of their own.
  const request = takeStartRequest();
  const [first, ...more] = request ? openCalls(request) : [];
  if (first?.input?.to) {
    await goTo(first.input.to, first.input.paths);
    more.forEach(performCall);
  } else {
    await reload();
  }
  // The first listing is on screen before the page says it has started.
  flush();
  el("list").focus();
  document.documentElement.dataset.started = "1";
  followHost();
  scheduleAutoFetch();

  // A copy the package manager updates has nothing to check.
  if (commands.selfUpdating()) setTimeout(() => perform("checkForUpdates", { quiet: true }), 3000);
}

void start();
