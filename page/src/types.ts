// The records the page receives from the core (every reply type of the
// command client, commands.ts, is here) and the shapes of its own state: the
// platform, locations, tabs, sort keys and display rows.

export type Platform = "linux" | "windows";

export interface Entry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified: number;
  created: number;
  ext: string;
  hidden: boolean;
  project: string | null;
  /** Set for a link: what it points to. Local listings say so; other producers give null. */
  link?: EntryLink | null;
}

/** What a link points to: its text as written, and the folder it resolves to when it leads to one. */
export interface EntryLink {
  target: string;
  folder: string | null;
}

export interface Place {
  name: string;
  path: string;
  kind: string;
}

/** ssh_list's reply: the folder the remote path resolved to, and its entries. */
export interface RemoteListing {
  cwd: string;
  entries: Entry[];
}

/** preview_text's reply: the start of the file, or null for a binary file. */
export interface TextPreview {
  text: string | null;
}

export interface SearchHit {
  name: string;
  path: string;
  is_dir: boolean;
}

/** search's reply. */
export interface SearchResult {
  hits: SearchHit[];
  scanned: number;
  ms: number;
  truncated: boolean;
}

/** An application the desktop registered for a file's type. */
export interface Application {
  id: string;
  name: string;
  default: boolean;
}

export interface Opener {
  id: string;
  label: string;
}

export interface ProjectInfo {
  path: string;
  kind: string | null;
  git: boolean;
  branch: string | null;
  dirty: number | null;
  last_commit: number | null;
  remote: string | null;
  ahead: number | null;
  /** Commits of the upstream branch, as last fetched, that HEAD lacks. */
  behind?: number | null;
  /** git was asked but gave no answer to trust (it ran out of time, or status failed): dirty, remote and ahead say nothing. */
  git_unknown?: boolean;
}

/** One changed entry of a shown folder: its name and its git letter (M, A, D, R, U, C, or • for a folder of mixed changes). */
export interface FileGitState {
  name: string;
  letter: string;
}

/** git_status's reply for a shown folder. */
export interface FolderGitStatus {
  /** The folder lies in a repository. */
  repo: boolean;
  entries: FileGitState[];
  /** Why the states were left out (too slow, too many), when they were. */
  stopped: string | null;
}

/** git_sync's reply for one repository. */
export interface SyncResult {
  path: string;
  outcome: "fetched" | "pulled" | "up to date" | "skipped" | "failed";
  reason: string | null;
}

export type Location =
  | { kind: "local"; path: string }
  | { kind: "ssh"; host: string; path: string }
  | { kind: "workspace"; name: string };

export type TabView = "files" | "projects";

export interface Tab {
  loc: Location;
  back: Location[];
  fwd: Location[];
  sel: Set<string>;
  anchor: number;
  cursor: number | null;
  view: TabView;
}

export type SortField = "name" | "modified" | "size" | "type" | "project";

export interface SortKey {
  key: SortField;
  dir: 1 | -1;
}

export type DisplayRow = { entry: Entry } | { group: string };

export interface PageClipboard {
  paths: string[];
  cut: boolean;
}

export function isEntryRow(row: DisplayRow | undefined): row is { entry: Entry } {
  return row !== undefined && "entry" in row;
}

/** What an update check that found a newer version hands the page (its PendingUpdate). */
export interface UpdateOffer {
  /** The updater's handle for the offer, passed back to install it. */
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}
