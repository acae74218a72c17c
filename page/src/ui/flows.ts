// The file flows started from the page: rename, new folder, move to the
// trash, cut / copy / paste of files (through the desktop clipboard where
// the host has one, else the page's own), copying paths to the system
// clipboard, opening a file with another application, and adding folders to
// workspaces or removing them. Each flow asks, calls its command, and reloads.

import * as commands from "../commands";
import { reload } from "../nav";
import { notice } from "../notice";
import { invalidate, invalidateAll, SELECTION_PARTS } from "../redraw";
import { save, selectedEntries, state, tab } from "../state";
import type { View } from "../views";
import type { JobInfo } from "../jobs";
import { trashQuestion, WORDING } from "../wording";
import { addMembers, removeMembers } from "../workspaces";
import { ask } from "./dialog";
import { nameText } from "../names";
import { pastedSentence } from "../jobs";
import { asJob, remember } from "./jobs";

/** Texts longer than this are named "path" in the notice instead of shown. */
const NOTICE_TEXT_MAX = 60;

function selectOnly(path: string): void {
  tab().sel = new Set([path]);
  invalidate(...SELECTION_PARTS);
}

async function rename(): Promise<void> {
  const [entry] = selectedEntries();
  if (!entry || tab().loc.kind === "ssh") return;
  const answer = await ask("Rename", "", entry.name, "Rename");
  if (!answer || answer === entry.name) return;
  const renamed = await commands.renamePath(entry.path, answer);
  if (typeof renamed !== "string") return;
  remember({ kind: "rename", path: renamed, oldName: entry.name });
  selectOnly(renamed);
  await reload();
}

async function newFolder(): Promise<void> {
  const loc = tab().loc;
  if (loc.kind !== "local") return;
  const answer = await ask("New folder", "", "New folder", "Create");
  if (!answer) return;
  const made = await commands.makeDir(loc.path, answer);
  if (typeof made !== "string") return;
  remember({ kind: "folder", path: made });
  selectOnly(made);
  await reload();
}

async function moveToTrash(): Promise<void> {
  const entries = selectedEntries();
  if (entries.length === 0 || tab().loc.kind === "ssh") return;
  const words = WORDING[state.platform];
  const answer = await ask(trashQuestion(entries.map((e) => e.name), state.platform), words.restore, null, words.moveToBin, true);
  if (answer === null) return;
  const { job } = await asJob((id) => commands.trashPaths(entries.map((e) => e.path), id));
  if (job && job.undoable) remember({ kind: "job", id: job.id, what: "trash", count: job.done.length });
  // Whatever the outcome, part of the selection may be gone: start afresh.
  tab().sel = new Set();
  await reload();
}

/**
 * Copies or cuts the selection: onto the desktop clipboard, where other
 * programs paste it, when the host has one, and always into the page's own,
 * which marks cut rows and counts what is held.
 */
function toClipboard(cut: boolean): number {
  const paths = selectedEntries().map((e) => e.path);
  state.clipboard = { paths, cut };
  invalidate("rows", "status");
  void commands.putFilesOnClipboard(paths, cut);
  return paths.length;
}

/** Pastes the desktop clipboard's files, whichever program put them there; false where the host has none. */
async function pasteFromDesktop(dest: string): Promise<boolean> {
  const held = await commands.clipboardFiles();
  if ("unavailable" in held) return false;
  if ("failed" in held || !held.value || held.value.paths.length === 0) return true;
  const { cut, paths } = held.value;
  notice(`${cut ? "Moving" : "Copying"} ${paths.length} item(s)…`);
  const { result: pasted, job } = await asJob((id) => commands.pasteFromClipboard(dest, id));
  if (!("value" in pasted)) return true;
  announcePaste(pasted.value.cut, job);
  if (pasted.value.cut && state.clipboard?.cut) state.clipboard = null;
  invalidate("rows", "status");
  await reload();
  return true;
}

/** Says what a paste did, with the names it had to choose; a move can be undone. */
function announcePaste(cut: boolean, job: JobInfo | undefined): void {
  const pairs = job?.done ?? [];
  const sentence = pastedSentence(cut, pairs);
  if (cut && job?.undoable) remember({ kind: "job", id: job.id, what: "move", count: pairs.length }, sentence);
  else notice(sentence);
}

async function paste(): Promise<void> {
  const loc = tab().loc;
  if (loc.kind !== "local") return;
  if (await pasteFromDesktop(loc.path)) return;
  const clip = state.clipboard;
  if (!clip || clip.paths.length === 0) return;
  const count = clip.paths.length;
  notice(`${clip.cut ? "Moving" : "Copying"} ${count} item(s)…`);
  const { result: done, job } = await asJob((id) => commands.transfer(clip.paths, loc.path, clip.cut, id));
  if (typeof done !== "number") return;
  announcePaste(clip.cut, job);
  if (clip.cut && state.clipboard === clip) state.clipboard = null;
  await reload();
}

let desktop: boolean | null = null;

/** How many files a paste would take: the desktop clipboard's where the host has one. */
export async function clipboardCount(): Promise<{ count: number }> {
  const held = await commands.clipboardFiles("silent");
  desktop = !("unavailable" in held);
  if (!desktop) return { count: state.clipboard?.paths.length ?? 0 };
  return { count: "value" in held && held.value ? held.value.paths.length : 0 };
}

/** Whether the host has the desktop's own services (its clipboard, the application chooser). */
export async function desktopHost(): Promise<boolean> {
  if (desktop === null) await clipboardCount();
  return desktop ?? false;
}

async function chooseApplication(path: string): Promise<void> {
  try {
    await commands.chooseApplication(path);
  } catch (sentence) {
    notice(String(sentence), true);
  }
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

async function copyText(text: string): Promise<void> {
  if (await writeSystemClipboard(text)) notice("Copied " + (text.length > NOTICE_TEXT_MAX ? "path" : text));
  else notice("Couldn't copy", true);
}

/**
 * Appends the paths a workspace does not hold yet, making the workspace when
 * it is missing.
 */
function addToWorkspace(name: string, paths: readonly string[]): void {
  addMembers(state.settings.workspaces, name, paths);
  save("workspaces");
  notice(`Added ${paths.length} to ${nameText(name)}`);
  invalidateAll();
}

async function addToNewWorkspace(offered: string, paths: readonly string[]): Promise<void> {
  const name = await ask("New workspace", "Group projects without moving them.", offered, "Create");
  if (name) addToWorkspace(name, paths);
}

function removeFromWorkspace(name: string, paths: readonly string[]): void {
  removeMembers(state.settings.workspaces, name, paths);
  save("workspaces");
  void reload();
}

export const flowsView: View = {
  actions: {
    rename: () => void rename(),
    newFolder: () => void newFolder(),
    trash: () => void moveToTrash(),
    cut: () => void toClipboard(true),
    copy() {
      const count = toClipboard(false);
      notice(`Copied ${count} item(s)`);
    },
    paste: () => void paste(),
    copyPaths({ paths = selectedEntries().map((e) => e.path) }) {
      if (paths.length > 0) void copyText(paths.join("\n"));
    },
    openWith({ target, path }) {
      if (target && path) void commands.openWith(target, path);
    },
    openWithOther({ path }) {
      if (path) void chooseApplication(path);
    },
    addToWorkspace({ name, paths }) {
      if (name && paths) addToWorkspace(name, paths);
    },
    addToNewWorkspace({ name = "", paths }) {
      if (paths) void addToNewWorkspace(name, paths);
    },
    removeFromWorkspace({ name, paths }) {
      if (name && paths) removeFromWorkspace(name, paths);
    },
  },
};
