// The page's one client of the core: a function for each of the eighteen
// commands and for each operation of the host's services, each with its
// arguments and reply typed (the reply types are in types.ts). Each function
// says what a failure does:
//   - "notice": the core's sentence shows as a red notice and the caller gets
//     undefined, so a caller only checks for the reply;
//   - "silent": the caller gets undefined and nothing shows;
//   - "rejects": the promise rejects with the sentence, for a caller that
//     words the failure itself (the service operations).
// No other module names a command.

import { invoke, listen, updatesItself } from "./bridge";
import { notice } from "./notice";
import type { JobInfo } from "./jobs";
import type {
  Application,
  Entry,
  Opener,
  PageClipboard,
  Place,
  FolderGitStatus,
  ProjectInfo,
  RemoteListing,
  SearchResult,
  SyncResult,
  TextPreview,
  UpdateOffer,
} from "./types";

/** The commands of the core's table, in its order. */
export const COMMANDS = [
  "places",
  "openers",
  "ssh_hosts",
  "list_dir",
  "project_info",
  "search",
  "transfer",
  "folder_size",
  "ssh_list",
  "ssh_download",
  "open_in",
  "rename_path",
  "trash_paths",
  "make_dir",
  "preview_text",
  "ssh_open",
  "git_status",
  "git_sync",
] as const;

/** The host's own operations beside the commands; the host refuses any other "service:operation" name. */
export const SERVICE_OPERATIONS = [
  "updater:check",
  "updater:download_and_install",
  "process:restart",
  "clipboard:put_files",
  "clipboard:files",
  "clipboard:paste",
  "drop:paste",
  "open_with:applications",
  "open_with:open",
  "open_with:choose",
  "watch:set",
  "jobs:list",
  "jobs:cancel",
  "jobs:undo",
  "trash:restore",
  "undo:remove_folder",
] as const;

type CommandName = (typeof COMMANDS)[number];
type ServiceOperation = (typeof SERVICE_OPERATIONS)[number];
type Failure = "notice" | "silent";

async function command<T>(name: CommandName, args: Record<string, unknown>, failure: Failure): Promise<T | undefined> {
  try {
    return (await invoke(name, args)) as T;
  } catch (sentence) {
    if (failure === "notice") notice(String(sentence), true);
    return undefined;
  }
}

async function service<T>(operation: ServiceOperation, args: Record<string, unknown> = {}): Promise<T> {
  return (await invoke(operation, args)) as T;
}

/** What the hosts answer for the desktop clipboard where they have none (the dev host). */
const NO_DESKTOP_CLIPBOARD = "The desktop clipboard is not available in this build.";

/**
 * A service only the window host has: undefined where the host answers that
 * it has none, so the caller keeps to the page's own means; any other
 * failure shows as a notice and is undefined too, with `failed` set.
 */
async function desktopService<T>(
  operation: ServiceOperation,
  args: Record<string, unknown>,
  failure: Failure = "notice",
): Promise<DesktopAnswer<T>> {
  try {
    return { value: (await invoke(operation, args)) as T };
  } catch (sentence) {
    if (sentence === NO_DESKTOP_CLIPBOARD) return { unavailable: true };
    if (failure === "notice") notice(String(sentence), true);
    return { failed: true };
  }
}

export type DesktopAnswer<T> = { value: T } | { unavailable: true } | { failed: true };

// --- the lists fetched at start (failure: notice) -------------------------------

export const places = () => command<Place[]>("places", {}, "notice");
export const openers = () => command<Opener[]>("openers", {}, "notice");
export const sshHosts = () => command<string[]>("ssh_hosts", {}, "notice");

// --- folders (failure: notice) ------------------------------------------------

export const listDir = (path: string, detect: boolean) => command<Entry[]>("list_dir", { path, detect }, "notice");
export const projectInfo = (paths: string[]) => command<ProjectInfo[]>("project_info", { paths }, "notice");
/** The git letter of each changed entry of a shown local folder; asked after the listing is drawn. */
export const gitStatus = (path: string) => command<FolderGitStatus>("git_status", { path }, "silent");
/** Fetches one repository, or with `pull` fetches and fast-forwards it when that is safe. */
export const gitSync = (path: string, pull: boolean) => command<SyncResult>("git_sync", { path, pull }, "silent");
export const search = (root: string, query: string, limit: number) =>
  command<SearchResult>("search", { root, query, limit }, "notice");
export const folderSize = (path: string) => command<number>("folder_size", { path }, "notice");

/** The start of a text file; a README looked for among its candidates fails silently. */
export const previewText = (path: string, failure: Failure = "notice") =>
  command<TextPreview>("preview_text", { path }, failure);

// --- file operations (failure: notice) ------------------------------------------

/** Copies (or with `move`, moves) the paths into `dest`; the number done. */
export const transfer = (paths: readonly string[], dest: string, move: boolean, job?: string) =>
  command<number>("transfer", { paths, dest, mv: move, ...(job ? { job } : {}) }, "notice");
/** The new path. */
export const renamePath = (path: string, newName: string) => command<string>("rename_path", { path, newName }, "notice");
export const trashPaths = (paths: readonly string[], job?: string) =>
  command<unknown>("trash_paths", { paths, ...(job ? { job } : {}) }, "notice");
/** The new folder's path. */
export const makeDir = (parent: string, name: string) => command<string>("make_dir", { parent, name }, "notice");
export const openIn = (target: string, path: string) => command<unknown>("open_in", { target, path }, "notice");

// --- remote folders (failure: notice) -------------------------------------------

export const sshList = (host: string, path: string) => command<RemoteListing>("ssh_list", { host, path }, "notice");
/** The local path the item was saved to. */
export const sshDownload = (host: string, path: string) => command<string>("ssh_download", { host, path }, "notice");
export const sshOpen = (target: "vscode" | "terminal", host: string, path: string) =>
  command<unknown>("ssh_open", { target, host, path }, "notice");

// --- the host's services (failure: rejects with the sentence) ----------------------

/** Whether the updater services act here: false where the system's package manager updates this copy. */
export const selfUpdating = (): boolean => updatesItself();
/** A newer version on offer, or null when this one is the newest. */
export const checkForUpdate = () => service<UpdateOffer | null>("updater:check");
export const downloadAndInstall = (rid: number) => service<null>("updater:download_and_install", { rid });
export const restart = () => service<null>("process:restart");

// --- events from the host ------------------------------------------------------------
// The host tells the page things over one channel of named events with a
// JSON payload (the bridge script's `listen`); the page subscribes here, once,
// and gets only the events it knows, in checked shapes. Events are hints to
// act on, never a listing to trust.

/** A folder to show and the full paths of the entries in it to select. */
export interface FolderToShow {
  path: string;
  select: string[];
}

/** "open": show each folder in a tab; with `replace` the first takes the current tab's place. */
export interface OpenEvent {
  folders: FolderToShow[];
  replace: boolean;
}

/** "changed": the entries of a watched folder changed (see watchFolders). */
export interface ChangedEvent {
  path: string;
}

export interface HostEvents {
  open(event: OpenEvent): void;
  changed?(event: ChangedEvent): void;
}

const isText = (value: unknown): value is string => typeof value === "string";

function openEvent(payload: unknown): OpenEvent | null {
  if (!payload || typeof payload !== "object") return null;
  const { folders, replace } = payload as Record<string, unknown>;
  if (!Array.isArray(folders)) return null;
  const shown: FolderToShow[] = [];
  for (const folder of folders as unknown[]) {
    const { path, select } = (folder ?? {}) as Record<string, unknown>;
    if (!isText(path) || path === "") continue;
    shown.push({ path, select: Array.isArray(select) ? select.filter(isText) : [] });
  }
  return { folders: shown, replace: replace === true };
}

/** Subscribes the page to the host's events; an unknown event or a malformed payload is dropped. */
export function onHostEvents(handlers: HostEvents): void {
  listen(({ name, payload }) => {
    if (name === "changed") {
      const path = (payload as Record<string, unknown> | null)?.path;
      if (isText(path) && path !== "") handlers.changed?.({ path });
      return;
    }
    if (name !== "open") return;
    const event = openEvent(payload);
    if (event) handlers.open(event);
  });
}
// --- the desktop's clipboard (window host only; failure: notice) --------------------

/** Puts the files on the desktop clipboard, copied or cut. */
export const putFilesOnClipboard = (paths: readonly string[], cut: boolean) =>
  desktopService<null>("clipboard:put_files", { paths, cut });
/** The files on the desktop clipboard, or null when it holds none. */
export const clipboardFiles = (failure: Failure = "notice") =>
  desktopService<PageClipboard | null>("clipboard:files", {}, failure);
/** Pastes the desktop clipboard's files into `dest` (a cut moves them); the number done. */
export const pasteFromClipboard = (dest: string, job?: string) =>
  desktopService<{ cut: boolean; done: number; targets?: string[] }>("clipboard:paste", { dest, ...(job ? { job } : {}) });

/**
 * Copies (or with `move`, moves) into `dest` the files another program's
 * drag carried, which the window host kept: the page sees a file drop
 * without their addresses.
 */
export const pasteDropped = (dest: string, move: boolean, job?: string) =>
  desktopService<{ cut: boolean; done: number; targets?: string[] }>("drop:paste", { dest, mv: move, ...(job ? { job } : {}) });

// --- jobs and undo (failure: rejects, the caller words it) ---------------------------

/** The running and recently finished jobs, oldest first. */
export const jobsList = () => service<{ jobs: JobInfo[] }>("jobs:list");
/** Asks a running job to stop; false when it had ended already. */
export const cancelJob = (id: string) => service<boolean>("jobs:cancel", { id });
/** Puts back what a finished move or trash moved. */
export const undoJob = (id: string) => service<null>("jobs:undo", { id });
/** Removes a folder made a moment ago, refused once it holds anything. */
export const removeNewFolder = (path: string) => service<null>("undo:remove_folder", { path });

// --- Open With (failure: notice) --------------------------------------------------------

/** The applications for a file, the default first. */
export const applications = async (path: string): Promise<Application[] | undefined> => {
  try {
    return await service<Application[]>("open_with:applications", { path });
  } catch (sentence) {
    notice(String(sentence), true);
    return undefined;
  }
};
export const openWith = async (id: string, path: string): Promise<void> => {
  await service<null>("open_with:open", { id, path }).catch((sentence) => notice(String(sentence), true));
};
/** Lets the user choose an application and starts it; its name, or null when cancelled. */
export const chooseApplication = (path: string) => service<string | null>("open_with:choose", { path });

// --- the live view (failure: silent; the page then refreshes on F5 only) ------------

/**
 * The local folders the page shows, in place of those named before; the host
 * reports their changes as "changed" events. `limit`: the system has no
 * watches left for one of them.
 */
export const watchFolders = async (paths: readonly string[]): Promise<{ limit: boolean } | undefined> => {
  try {
    return await service<{ limit: boolean }>("watch:set", { paths });
  } catch {
    return undefined;
  }
};
