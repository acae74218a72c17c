// The file flows started from the page: rename, new folder, move to the
// trash, cut / copy / paste of the page clipboard, copying paths to the
// system clipboard, and the context menus of the file list and the projects
// view that lead to them. Each flow asks, calls its command, and reloads.

import type { MenuItem } from "../actions";
import * as commands from "../commands";
import { contextMenu } from "../menu";
import type { MenuStep } from "../menu";
import { openEntry, openIn, openTab, reload } from "../nav";
import { notice } from "../notice";
import { invalidate, invalidateAll, SELECTION_PARTS } from "../redraw";
import { save, selectedEntries, state, tab } from "../state";
import type { View } from "../views";
import { trashQuestion, WORDING } from "../wording";
import { addMembers, removeMembers } from "../workspaces";
import { ask } from "./dialog";
import { el } from "./dom";
import { showMenu } from "./menu";
import { togglePin } from "./sidebar";

/** Texts longer than this are named "path" in the notice instead of shown. */
const NOTICE_TEXT_MAX = 60;

function selectOnly(path: string): void {
  tab().sel = new Set([path]);
  invalidate(...SELECTION_PARTS);
}

export async function rename(): Promise<void> {
  const [entry] = selectedEntries();
  if (!entry || tab().loc.kind === "ssh") return;
  const answer = await ask("Rename", "", entry.name, "Rename");
  if (!answer || answer === entry.name) return;
  const renamed = await commands.renamePath(entry.path, answer);
  if (typeof renamed !== "string") return;
  selectOnly(renamed);
  await reload();
}

export async function newFolder(): Promise<void> {
  const loc = tab().loc;
  if (loc.kind !== "local") return;
  const answer = await ask("New folder", "", "New folder", "Create");
  if (!answer) return;
  const made = await commands.makeDir(loc.path, answer);
  if (typeof made !== "string") return;
  selectOnly(made);
  await reload();
}

export async function moveToTrash(): Promise<void> {
  const entries = selectedEntries();
  if (entries.length === 0 || tab().loc.kind === "ssh") return;
  const words = WORDING[state.platform];
  const answer = await ask(trashQuestion(entries.map((e) => e.name), state.platform), words.restore, null, words.moveToBin, true);
  if (answer === null) return;
  await commands.trashPaths(entries.map((e) => e.path));
  // Whatever the outcome, part of the selection may be gone: start afresh.
  tab().sel = new Set();
  await reload();
}

function toPageClipboard(cut: boolean): number {
  const paths = selectedEntries().map((e) => e.path);
  state.clipboard = { paths, cut };
  invalidate("rows", "status");
  return paths.length;
}

export async function paste(): Promise<void> {
  const clip = state.clipboard;
  const loc = tab().loc;
  if (!clip || clip.paths.length === 0 || loc.kind !== "local") return;
  const count = clip.paths.length;
  notice(`${clip.cut ? "Moving" : "Copying"} ${count} item(s)…`);
  const done = await commands.transfer(clip.paths, loc.path, clip.cut);
  if (typeof done !== "number") return;
  notice(`${clip.cut ? "Moved" : "Copied"} ${done} item(s)`);
  if (clip.cut && state.clipboard === clip) state.clipboard = null;
  await reload();
}

/** Writes `text` to the system clipboard; false when it refused. */
async function writeSystemClipboard(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Without the asynchronous clipboard (or its permission), the older
    // copy command on a selected field still reaches the system clipboard.
    const field = document.createElement("textarea");
    field.value = text;
    field.style.position = "fixed";
    field.style.opacity = "0";
    document.body.append(field);
    field.select();
    let copied = false;
    try {
      copied = document.execCommand("copy");
    } catch {
      copied = false;
    }
    field.remove();
    return copied;
  }
}

export async function copyText(text: string): Promise<void> {
  if (await writeSystemClipboard(text)) notice("Copied " + (text.length > NOTICE_TEXT_MAX ? "path" : text));
  else notice("Couldn't copy", true);
}

/**
 * Appends the paths a workspace does not hold yet, making the workspace when
 * it is missing; the projects view's families use it too.
 */
export function addToWorkspace(name: string, paths: readonly string[]): void {
  addMembers(state.settings.workspaces, name, paths);
  save("workspaces");
  notice(`Added ${paths.length} to ${name}`);
  invalidateAll();
}

async function addToNewWorkspace(initial: string, paths: string[]): Promise<void> {
  const name = await ask("New workspace", "Group projects without moving them.", initial, "Create");
  if (name) addToWorkspace(name, paths);
}

async function download(host: string, path: string): Promise<void> {
  const local = await commands.sshDownload(host, path);
  if (typeof local === "string") notice("Saved to " + local);
}

function run(step: MenuStep): void {
  switch (step.do) {
    case "open":
      return void openEntry(step.entry);
    case "openTab":
      return void openTab({ kind: "local", path: step.path });
    case "openIn":
      return void openIn(step.target, step.path);
    case "cut":
    case "copy":
      return void toPageClipboard(step.do === "cut");
    case "copyText":
      return void copyText(step.text);
    case "rename":
      return void rename();
    case "trash":
      return void moveToTrash();
    case "newFolder":
      return void newFolder();
    case "paste":
      return void paste();
    case "reload":
      return void reload();
    case "togglePin":
      return togglePin(step.path);
    case "addToWorkspace":
      return addToWorkspace(step.name, step.paths);
    case "addToNewWorkspace":
      return void addToNewWorkspace(step.initial, step.paths);
    case "removeFromWorkspace":
      removeMembers(state.settings.workspaces, step.name, step.paths);
      save("workspaces");
      return void reload();
    case "sshOpen":
      return void commands.sshOpen(step.target, step.host, step.path);
    case "download":
      return void download(step.host, step.path);
  }
}

/** The context menu of the current selection (or of the folder) at x, y. */
export function showContextMenu(x: number, y: number): void {
  const items: MenuItem[] = contextMenu({
    platform: state.platform,
    loc: tab().loc,
    selected: selectedEntries(),
    openers: state.openers,
    pinned: state.settings.pinned,
    workspaces: state.settings.workspaces,
    clipboard: state.clipboard?.paths.length ?? 0,
    paths: state.paths,
  }).map((line) => (line === "separator" ? line : { ...line, act: () => run(line.step) }));
  showMenu(x, y, items);
}

export const flowsView: View = {
  wire() {
    // The list and the projects view share the area; their mouse handlers
    // have already selected by the time the menu is asked for.
    el("listWrap").addEventListener("contextmenu", (e) => {
      e.preventDefault();
      showContextMenu(e.clientX, e.clientY);
    });
  },
  actions: {
    rename: () => void rename(),
    newFolder: () => void newFolder(),
    trash: () => void moveToTrash(),
    cut: () => void toPageClipboard(true),
    copy() {
      const count = toPageClipboard(false);
      notice(`Copied ${count} item(s)`);
    },
    paste: () => void paste(),
    copyPaths() {
      const paths = selectedEntries().map((e) => e.path);
      if (paths.length > 0) void copyText(paths.join("\n"));
    },
  },
};
