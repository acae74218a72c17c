// The contents of the context menus of the file list and the projects view:
// which entries a location and a selection get, in which order, and the
// action each one runs with its input. An entry that acts on the selection
// carries no input and shows only where its action's when-rule holds, the
// rule its keys follow too; an entry that names what it acts on carries it.

import { acts, menuLine, selectionFacts } from "./actions";
import type { ActionId, ActionInput, LineOptions, MenuEntry, MenuLine, Situation } from "./actions";
import type { PathOps } from "./paths";
import type { Application, Entry, Location, Opener, Platform } from "./types";
import type { WorkspaceMap } from "./workspaces";

export interface MenuContext {
  platform: Platform;
  loc: Location;
  /** The selected entries in entry-list order. */
  selected: Entry[];
  openers: Opener[];
  pinned: string[];
  workspaces: WorkspaceMap;
  /** How many paths the page clipboard holds. */
  clipboard: number;
  paths: PathOps;
  /** The applications registered for the one selected entry's type, the default first. */
  applications?: Application[];
  /** The host lets the user choose any other application. */
  chooser?: boolean;
  /** The paths of the listed folders that are git repositories. */
  repos?: ReadonlySet<string>;
}

export function contextMenu(ctx: MenuContext): MenuEntry[] {
  if (ctx.loc.kind === "ssh") return remoteMenu(ctx, ctx.loc.host, ctx.loc.path);
  return ctx.selected.length > 0 ? selectionMenu(ctx) : folderMenu(ctx);
}

/** The situation of a menu over the list: no dialog, no palette, no text field. */
function situation(ctx: MenuContext): Situation {
  const facts = selectionFacts(ctx.selected, ctx.loc.kind === "ssh");
  return { dialogOpen: false, paletteOpen: false, inTextField: false, filesView: true, ...facts };
}

/** The entry of an action on the selection, when its when-rule holds. */
function onSelection(ctx: MenuContext, id: ActionId): MenuLine[] {
  return acts(id, situation(ctx)) ? [menuLine(id, ctx.platform)] : [];
}

function line(ctx: MenuContext, id: ActionId, input?: ActionInput, opts?: LineOptions): MenuLine {
  return menuLine(id, ctx.platform, input, opts);
}

function selectionMenu(ctx: MenuContext): MenuEntry[] {
  const { selected, loc } = ctx;
  const first = selected[0];
  const one = selected.length === 1;
  const paths = selected.map((e) => e.path);
  const folders = selected.filter((e) => e.is_dir).map((e) => e.path);
  const items: MenuEntry[] = [...onSelection(ctx, "open"), ...onSelection(ctx, "openTab")];
  if (one) {
    for (const opener of ctx.openers) {
      if (opener.id !== "explorer") items.push(line(ctx, "openIn", { target: opener.id, path: first.path }, { details: [opener.label] }));
    }
    if (first.project === ".NET") {
      items.push(line(ctx, "openIn", { target: "visualstudio", path: first.path }, { wording: "openInVisualStudio" }));
    }
    items.push(line(ctx, "openIn", { target: "explorer", path: first.path }, { wording: "showInExplorer" }));
    for (const app of ctx.applications ?? []) {
      items.push(line(ctx, "openWith", { target: app.id, path: first.path }, { details: [app.name] }));
    }
    if (ctx.chooser) items.push(line(ctx, "openWithOther", { path: first.path }));
    if (ctx.repos?.has(first.path)) {
      items.push("separator", line(ctx, "gitFetch", { path: first.path }), line(ctx, "gitPull", { path: first.path }));
    }
  }
  // Several entries have no open entries above: the menu then starts with the clipboard's group.
  if (items.length > 0) items.push("separator");
  items.push(...onSelection(ctx, "cut"), ...onSelection(ctx, "copy"), ...onSelection(ctx, "copyPaths"));
  if (one) items.push(line(ctx, "rename"));
  items.push(line(ctx, "trash"));
  if (folders.length === 0) return items;

  items.push("separator");
  if (one) items.push(line(ctx, ctx.pinned.includes(first.path) ? "unpin" : "pin", { path: first.path }));
  for (const name of ctx.workspaces.keys()) {
    items.push(line(ctx, "addToWorkspace", { name, paths: folders }, { details: [name] }));
  }
  const offered = folders.length === 1 ? ctx.paths.baseName(folders[0]) : "";
  items.push(line(ctx, "addToNewWorkspace", { name: offered, paths: folders }));
  if (loc.kind === "workspace") {
    items.push(line(ctx, "removeFromWorkspace", { name: loc.name, paths }, { details: [loc.name] }));
  }
  return items;
}

function folderMenu(ctx: MenuContext): MenuEntry[] {
  // A workspace has no folder of its own: the entries that would act on one
  // (open it, pin it, copy its path, a new folder or a paste into it) have
  // nothing to act on there, so its menu only refreshes.
  if (ctx.loc.kind !== "local") return [line(ctx, "reload")];
  const folder = ctx.loc.path;
  const items: MenuEntry[] = ctx.openers.map((o) =>
    line(ctx, "openIn", { target: o.id, path: folder }, { wording: "openFolderIn", details: [o.label] }),
  );
  items.push("separator", line(ctx, "newFolder"));
  if (ctx.clipboard > 0) items.push(line(ctx, "paste", undefined, { details: [ctx.clipboard] }));
  const pinned = ctx.pinned.includes(folder);
  items.push(
    line(ctx, pinned ? "unpin" : "pin", { path: folder }, { wording: pinned ? "unpinFolder" : "pinFolder" }),
    line(ctx, "copyPaths", { paths: [folder] }, { wording: "copyFolderPath", plain: true }),
    line(ctx, "reload"),
  );
  return items;
}

function remoteMenu(ctx: MenuContext, host: string, here: string): MenuEntry[] {
  const first = ctx.selected[0];
  const plain = { plain: true };
  if (!first) {
    return [
      line(ctx, "remoteVsCode", { host, path: here }),
      line(ctx, "remoteTerminal", { host, path: here }),
      line(ctx, "reload"),
    ];
  }
  // The first selected entry is what a remote menu acts on, however many are selected.
  const items: MenuEntry[] = [];
  if (first.is_dir) {
    items.push(
      line(ctx, "open", { entry: first }, plain),
      line(ctx, "remoteVsCode", { host, path: first.path }),
      line(ctx, "remoteTerminal", { host, path: first.path }),
    );
  }
  items.push(
    line(ctx, "download", { host, path: first.path }),
    "separator",
    line(ctx, "copyPaths", { paths: [first.path] }, { wording: "copyRemotePath", plain: true }),
    line(ctx, "copyPaths", { paths: [`${host}:${first.path}`] }, { wording: "copyScpPath", plain: true }),
  );
  return items;
}
