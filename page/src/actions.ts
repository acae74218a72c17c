// Every action of the page in one table: its id, its label (per platform
// where the wording differs), its key chords, the situation its keys act in,
// and whether those keys leave the web view's own default alone. The key
// handler, the context menus, the palette's command list and the buttons'
// titles all read this table; what an action does is supplied at start by
// the view that owns it (perform.ts).

import { MOVE_KEYS } from "./selection";
import type { Opener, Platform } from "./types";
import { perPlatform } from "./wording";

export interface KeyPress {
  key: string;
  /** Ctrl or the system key. */
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  defaultPrevented: boolean;
}

/** What the page is doing when a key arrives or a menu opens. */
export interface Situation {
  dialogOpen: boolean;
  paletteOpen: boolean;
  inTextField: boolean;
  filesView: boolean;
  selected: number;
  /** Exactly one entry is selected and it is a folder. */
  oneFolder: boolean;
  ssh: boolean;
}

/**
 * Where a key binding sits in the key table. Keys "everywhere" act even
 * while the palette is open; "window" keys act in text fields but not over
 * the palette; "list" keys act only outside text fields.
 */
export type Reach = "everywhere" | "window" | "list";

type Modifier = "ctrl" | "shift" | "alt";

export interface Chord {
  /** The key's name as key events give it, a letter in lower case, or CHARACTER. */
  key: string;
  /** The state each modifier must have; a modifier left out may be either. */
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
}

/** Any single printable character that is not white space. */
export const CHARACTER = "Character";

export interface Binding {
  chord: Chord;
  reach: Reach;
  /** The key also does what the web view does with it. */
  keepDefault: boolean;
}

type Label = string | Record<Platform, string>;

export interface Action {
  /** "{}" stands for a detail given where the label is shown (an opener, a count, a name). */
  label: Label;
  /** A button's tooltip where it says more than the label; the first chord follows it. */
  tip?: string;
  keys?: Binding[];
  /** When the action's keys act. */
  when?: (s: Situation) => boolean;
}

/**
 * A binding from its written form: "Ctrl+Shift+P" needs Ctrl and Shift held
 * and ignores Alt; `without` lists modifiers that must not be held.
 */
function bind(reach: Reach, written: string, opts: { without?: Modifier[]; keepDefault?: boolean } = {}): Binding {
  const parts = written.split("+");
  const key = parts.pop()!;
  const chord: Chord = { key: key.length === 1 ? key.toLowerCase() : key };
  for (const part of parts) chord[part.toLowerCase() as Modifier] = true;
  for (const modifier of opts.without ?? []) chord[modifier] = false;
  return { chord, reach, keepDefault: opts.keepDefault ?? false };
}

const KEEP = { keepDefault: true };

const localSelection = (s: Situation) => s.selected > 0 && !s.ssh;

export const ACTIONS = {
  // The actions with keys. The key table takes their bindings reach by reach
  // in this order, so this order is the order in which keys are tried.
  palette: {
    label: "Go to a file, folder or command",
    keys: [bind("everywhere", "Ctrl+K"), bind("everywhere", "Ctrl+P", { without: ["shift"] })],
  },
  paletteCommands: { label: "Show all commands", keys: [bind("everywhere", "Ctrl+Shift+P")] },
  pathEntry: { label: "Type a path", tip: "Click to type a path", keys: [bind("window", "Ctrl+L")] },
  focusFilter: { label: "Filter this folder", keys: [bind("window", "Ctrl+F")] },
  newTab: { label: "New tab", keys: [bind("window", "Ctrl+T")] },
  closeTab: { label: "Close tab", keys: [bind("window", "Ctrl+W")] },
  nextTab: { label: "Next tab", keys: [bind("window", "Ctrl+Tab", { without: ["shift"] })] },
  prevTab: { label: "Previous tab", keys: [bind("window", "Ctrl+Shift+Tab")] },
  reload: { label: "Refresh", keys: [bind("window", "F5")] },
  back: { label: "Back", keys: [bind("window", "Alt+ArrowLeft", KEEP)] },
  forward: { label: "Forward", keys: [bind("window", "Alt+ArrowRight", KEEP)] },
  up: { label: "Up", keys: [bind("window", "Alt+ArrowUp", KEEP), bind("list", "Backspace")] },
  newFolder: { label: "New folder", keys: [bind("list", "Ctrl+Shift+N")] },
  copyPaths: { label: "Copy path", keys: [bind("list", "Ctrl+Shift+C")], when: (s) => s.selected > 0 },
  selectAll: { label: "Select all", keys: [bind("list", "Ctrl+A")] },
  copy: { label: "Copy", keys: [bind("list", "Ctrl+C", KEEP)], when: localSelection },
  cut: { label: "Cut", keys: [bind("list", "Ctrl+X", KEEP)], when: localSelection },
  paste: { label: "Paste {} item(s)", keys: [bind("list", "Ctrl+V")] },
  rename: { label: "Rename", keys: [bind("list", "F2")] },
  trash: { label: perPlatform("moveToBin"), keys: [bind("list", "Delete")] },
  clearSelection: { label: "Clear the selection", keys: [bind("list", "Escape", KEEP)] },
  move: { label: "Move the selection", keys: MOVE_KEYS.map((key) => bind("list", key)), when: (s) => s.filesView },
  openTab: { label: "Open in new tab", keys: [bind("list", "Ctrl+Enter", KEEP)], when: (s) => s.oneFolder },
  openPrimary: { label: "Open in the primary editor", keys: [bind("list", "Shift+Enter", KEEP)], when: (s) => s.selected === 1 },
  open: { label: "Open", keys: [bind("list", "Enter", KEEP)], when: (s) => s.selected === 1 },
  paletteTyped: { label: "Search for the typed character", keys: [bind("list", CHARACTER, { without: ["ctrl", "alt"] })] },

  // The palette's commands and the buttons without keys.
  openThisFolderIn: { label: "Open this folder in {}" },
  toggleHidden: { label: "Toggle hidden files" },
  groupByDate: { label: "Group by date" },
  projectsView: { label: "Projects view" },
  filesView: { label: "Files view" },
  sortModified: { label: "Sort by modified (newest first)" },
  sortName: { label: "Sort by name" },
  sortSize: { label: "Sort by size (largest first)" },
  connectSsh: { label: "Connect to SSH host…", tip: "Connect to an SSH host" },
  checkForUpdates: { label: "Check for updates" },
  startUpdate: { label: "Update to {} and restart" },
  newWorkspace: { label: "New workspace" },

  // The context menus of the file list and the projects view.
  openIn: { label: "Open in {}" },
  openInVisualStudio: { label: "Open in Visual Studio" },
  showInExplorer: { label: perPlatform("showInFileManager") },
  pin: { label: "Pin to sidebar" },
  unpin: { label: "Unpin" },
  addToWorkspace: { label: 'Add to workspace "{}"' },
  addToNewWorkspace: { label: "Add to new workspace…" },
  removeFromWorkspace: { label: 'Remove from "{}"' },
  openFolderIn: { label: "Open folder in {}" },
  pinFolder: { label: "Pin this folder" },
  unpinFolder: { label: "Unpin this folder" },
  copyFolderPath: { label: "Copy folder path" },
  remoteVsCode: { label: "Open in VS Code (Remote SSH)" },
  remoteTerminal: { label: "SSH terminal here" },
  download: { label: "Download to Downloads" },
  copyRemotePath: { label: "Copy remote path" },
  copyScpPath: { label: "Copy scp path" },

  // The sidebar's context menus.
  openItemInNewTab: { label: "Open in new tab" },
  pinItem: { label: "Pin" },
  unpinItem: { label: "Unpin" },
  renameWorkspace: { label: "Rename workspace" },
  deleteWorkspace: { label: "Delete workspace (keeps files)" },

  // The buttons of the projects view, the attention banners and the preview pane.
  makeWorkspace: { label: "Make workspace" },
  showAttention: { label: "Show" },
  calculateSize: { label: "Calculate size" },
  paneVisualStudio: { label: "Visual Studio" },
  paneShowInExplorer: { label: perPlatform("paneShowInFileManager") },
  paneRemoteVsCode: { label: "Open in VS Code (Remote)" },
  paneRemoteTerminal: { label: "SSH terminal" },
  paneDownload: { label: "Download" },
} satisfies Record<string, Action>;

export type ActionId = keyof typeof ACTIONS;

const action = (id: ActionId): Action => ACTIONS[id];

// --- keys ----------------------------------------------------------------------

export type KeyRule =
  | { gate: string; stops: (k: KeyPress, s: Situation) => boolean }
  | { action: ActionId; binding: Binding };

function bindingsAt(reach: Reach): KeyRule[] {
  const rules: KeyRule[] = [];
  for (const id of Object.keys(ACTIONS) as ActionId[]) {
    for (const binding of action(id).keys ?? []) if (binding.reach === reach) rules.push({ action: id, binding });
  }
  return rules;
}

/**
 * The key table: its rules are tried in order and the first that applies
 * acts. A gate that holds ends the search with no action.
 */
export const KEY_TABLE: readonly KeyRule[] = [
  { gate: "an earlier handler suppressed the key's default", stops: (k) => k.defaultPrevented },
  { gate: "the dialog is open (it handles its own keys)", stops: (_, s) => s.dialogOpen },
  ...bindingsAt("everywhere"),
  { gate: "the palette is open (its input handles its keys)", stops: (_, s) => s.paletteOpen },
  ...bindingsAt("window"),
  { gate: "the key is for the text field", stops: (_, s) => s.inTextField },
  ...bindingsAt("list"),
];

function chordMatches(chord: Chord, k: KeyPress): boolean {
  if (chord.key === CHARACTER) {
    if (k.key.length !== 1 || k.key.trim() === "") return false;
  } else if ((k.key.length === 1 ? k.key.toLowerCase() : k.key) !== chord.key) {
    return false;
  }
  return (
    (chord.ctrl === undefined || chord.ctrl === k.ctrl) &&
    (chord.shift === undefined || chord.shift === k.shift) &&
    (chord.alt === undefined || chord.alt === k.alt)
  );
}

export interface KeyDecision {
  action: ActionId;
  /** Suppress the web view's default action for the key. */
  suppress: boolean;
}

/** What a key press asks for in this situation, or null when no rule applies. */
export function resolveKey(k: KeyPress, s: Situation): KeyDecision | null {
  for (const rule of KEY_TABLE) {
    if ("gate" in rule) {
      if (rule.stops(k, s)) return null;
      continue;
    }
    if (!chordMatches(rule.binding.chord, k)) continue;
    if (!(action(rule.action).when?.(s) ?? true)) continue;
    return { action: rule.action, suppress: !rule.binding.keepDefault };
  }
  return null;
}

// --- labels, shortcuts, menus and the palette's commands ---------------------------

const KEY_NAMES: Record<string, string> = { ArrowLeft: "←", ArrowRight: "→", ArrowUp: "↑", ArrowDown: "↓", Delete: "Del" };

/** A chord as people write it: "Ctrl+Shift+N", "Alt+←", "Del". */
export function chordText(chord: Chord, joiner = "+"): string {
  const parts: string[] = [];
  if (chord.ctrl) parts.push("Ctrl");
  if (chord.shift) parts.push("Shift");
  if (chord.alt) parts.push("Alt");
  parts.push(KEY_NAMES[chord.key] ?? (chord.key.length === 1 ? chord.key.toUpperCase() : chord.key));
  return parts.join(joiner);
}

/** The shortcut an action shows: its first chord, or undefined without keys. */
export function shortcut(id: ActionId, joiner = "+"): string | undefined {
  const first = action(id).keys?.[0];
  return first ? chordText(first.chord, joiner) : undefined;
}

/** The label on `platform`, each "{}" replaced by the next detail. */
export function labelOf(id: ActionId, platform: Platform, ...details: (string | number)[]): string {
  const label = action(id).label;
  let at = 0;
  return (typeof label === "string" ? label : label[platform]).replace(/\{\}/g, () => String(details[at++] ?? ""));
}

/** A button's tooltip: "Back (Alt+←)". */
export function buttonTitle(id: ActionId, platform: Platform): string {
  const text = action(id).tip ?? labelOf(id, platform);
  const keys = shortcut(id);
  return keys ? `${text} (${keys})` : text;
}

export type MenuItem = { label: string; kbd?: string; act: () => void } | "separator";

/** A context menu's item for an action: its label, its shortcut, what it does there. */
export function menuItem(id: ActionId, platform: Platform, act: () => void, ...details: (string | number)[]): MenuItem {
  const kbd = shortcut(id);
  return kbd ? { label: labelOf(id, platform, ...details), kbd, act } : { label: labelOf(id, platform, ...details), act };
}

/** The palette's ">" commands in their order; the first stands for one command per opener. */
export const PALETTE_COMMANDS = [
  "openThisFolderIn",
  "newFolder",
  "newTab",
  "toggleHidden",
  "groupByDate",
  "projectsView",
  "filesView",
  "sortModified",
  "sortName",
  "sortSize",
  "connectSsh",
  "checkForUpdates",
] as const satisfies readonly ActionId[];

export interface PaletteCommand {
  action: ActionId;
  label: string;
  /** The opener of an "Open this folder in" command. */
  opener?: Opener;
}

export function paletteCommands(openers: Opener[], platform: Platform): PaletteCommand[] {
  return PALETTE_COMMANDS.flatMap((id): PaletteCommand[] =>
    id === "openThisFolderIn"
      ? openers.map((opener) => ({ action: id, label: labelOf(id, platform, opener.label), opener }))
      : [{ action: id, label: labelOf(id, platform) }],
  );
}
