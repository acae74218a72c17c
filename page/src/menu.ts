// The contents of the context menus of the file list and the projects view:
// which items a location and a selection get, in which order, and what each
// one asks for. Plain data: the file flows turn each step into a call.

import { labelOf, shortcut } from "./actions";
import type { ActionId } from "./actions";
import type { PathOps } from "./paths";
import type { Entry, Location, Opener, Platform } from "./types";
import type { WorkspaceMap } from "./workspaces";

/** What a menu item does, with everything it needs to do it. */
export type MenuStep =
  | { do: "open"; entry: Entry }
  | { do: "openTab"; path: string }
  | { do: "openIn"; target: string; path: string }
  | { do: "cut" | "copy" | "rename" | "trash" | "newFolder" | "paste" | "reload" }
  | { do: "copyText"; text: string }
  | { do: "togglePin"; path: string }
  | { do: "addToWorkspace"; name: string; paths: string[] }
  | { do: "addToNewWorkspace"; initial: string; paths: string[] }
  | { do: "removeFromWorkspace"; name: string; paths: string[] }
  | { do: "sshOpen"; target: "vscode" | "terminal"; host: string; path: string }
  | { do: "download"; host: string; path: string };

export interface MenuLine {
  label: string;
  kbd?: string;
  step: MenuStep;
}

export type MenuEntry = MenuLine | "separator";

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
}

export function contextMenu(ctx: MenuContext): MenuEntry[] {
  if (ctx.loc.kind === "ssh") return remoteMenu(ctx, ctx.loc.host, ctx.loc.path);
  return ctx.selected.length > 0 ? selectionMenu(ctx) : folderMenu(ctx);
}

function line(ctx: MenuContext, id: ActionId, step: MenuStep, ...details: (string | number)[]): MenuLine {
  const kbd = shortcut(id);
  const label = labelOf(id, ctx.platform, ...details);
  return kbd ? { label, kbd, step } : { label, step };
}

// Items that show no shortcut although their action has keys.
function plain(ctx: MenuContext, id: ActionId, step: MenuStep, ...details: (string | number)[]): MenuLine {
  return { label: labelOf(id, ctx.platform, ...details), step };
}

function selectionMenu(ctx: MenuContext): MenuEntry[] {
  const { selected, loc } = ctx;
  const first = selected[0];
  const one = selected.length === 1;
  const paths = selected.map((e) => e.path);
  const folders = selected.filter((e) => e.is_dir).map((e) => e.path);
  const items: MenuEntry[] = [];
  if (one) {
    items.push(line(ctx, "open", { do: "open", entry: first }));
    if (first.is_dir) items.push(line(ctx, "openTab", { do: "openTab", path: first.path }));
    for (const opener of ctx.openers) {
      if (opener.id !== "explorer") items.push(line(ctx, "openIn", { do: "openIn", target: opener.id, path: first.path }, opener.label));
    }
    if (first.project === ".NET") items.push(line(ctx, "openInVisualStudio", { do: "openIn", target: "visualstudio", path: first.path }));
    items.push(line(ctx, "showInExplorer", { do: "openIn", target: "explorer", path: first.path }));
  }
  items.push(
    "separator",
    line(ctx, "cut", { do: "cut" }),
    line(ctx, "copy", { do: "copy" }),
    line(ctx, "copyPaths", { do: "copyText", text: paths.join("\n") }),
  );
  if (one) items.push(line(ctx, "rename", { do: "rename" }));
  items.push(line(ctx, "trash", { do: "trash" }));
  if (folders.length === 0) return items;

  items.push("separator");
  if (one) {
    const pinned = ctx.pinned.includes(first.path);
    items.push(line(ctx, pinned ? "unpin" : "pin", { do: "togglePin", path: first.path }));
  }
  for (const name of ctx.workspaces.keys()) {
    items.push(line(ctx, "addToWorkspace", { do: "addToWorkspace", name, paths: folders }, name));
  }
  const initial = folders.length === 1 ? ctx.paths.baseName(folders[0]) : "";
  items.push(line(ctx, "addToNewWorkspace", { do: "addToNewWorkspace", initial, paths: folders }));
  if (loc.kind === "workspace") {
    items.push(line(ctx, "removeFromWorkspace", { do: "removeFromWorkspace", name: loc.name, paths }, loc.name));
  }
  return items;
}

function folderMenu(ctx: MenuContext): MenuEntry[] {
  // A workspace has no folder of its own: the items that would act on one
  // (open it, pin it, copy its path, a new folder or a paste into it) have
  // nothing to act on there, so its menu only refreshes.
  if (ctx.loc.kind !== "local") return [line(ctx, "reload", { do: "reload" })];
  const folder = ctx.loc.path;
  const items: MenuEntry[] = ctx.openers.map((o) => line(ctx, "openFolderIn", { do: "openIn", target: o.id, path: folder }, o.label));
  items.push("separator", line(ctx, "newFolder", { do: "newFolder" }));
  if (ctx.clipboard > 0) items.push(line(ctx, "paste", { do: "paste" }, ctx.clipboard));
  items.push(
    line(ctx, ctx.pinned.includes(folder) ? "unpinFolder" : "pinFolder", { do: "togglePin", path: folder }),
    line(ctx, "copyFolderPath", { do: "copyText", text: folder }),
    line(ctx, "reload", { do: "reload" }),
  );
  return items;
}

function remoteMenu(ctx: MenuContext, host: string, here: string): MenuEntry[] {
  const first = ctx.selected[0];
  if (!first) {
    return [
      plain(ctx, "remoteVsCode", { do: "sshOpen", target: "vscode", host, path: here }),
      plain(ctx, "remoteTerminal", { do: "sshOpen", target: "terminal", host, path: here }),
      line(ctx, "reload", { do: "reload" }),
    ];
  }
  const items: MenuEntry[] = [];
  if (first.is_dir) {
    items.push(
      plain(ctx, "open", { do: "open", entry: first }),
      plain(ctx, "remoteVsCode", { do: "sshOpen", target: "vscode", host, path: first.path }),
      plain(ctx, "remoteTerminal", { do: "sshOpen", target: "terminal", host, path: first.path }),
    );
  }
  items.push(
    plain(ctx, "download", { do: "download", host, path: first.path }),
    "separator",
    plain(ctx, "copyRemotePath", { do: "copyText", text: first.path }),
    plain(ctx, "copyScpPath", { do: "copyText", text: `${host}:${first.path}` }),
  );
  return items;
}
