// Every action of the page in one table: its id, its label (per platform
// where the wording differs), its key chords, the situation it acts in, and
// whether its keys leave the web view's own default alone. The key handler,
// the context menus, the palette, the preview's buttons and the buttons'
// titles all read this table, and every one of them runs an action the same
// way: its id and its input through perform() (perform.ts), whose run the
// module or view that owns the action supplied at start.

import { MOVE_KEYS } from "./selection";
import type { Entry, Location, Opener, Platform } from "./types";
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
  /** A non-empty text selection (in an input, or text of the page such as the preview's). */
  textSelected?: boolean;
}

/**
 * Where a key binding sits in the key table. Keys "everywhere" act even
 * while the palette is open; "palette" keys are the open palette's own;
 * "window" keys act in text fields but not over the palette; "list" keys
 * act only outside text fields.
 */
export type Reach = "everywhere" | "palette" | "window" | "list";

/**
 * What an action acts on, where that is not the selection or the current
 * folder, and what asked for it. A menu entry, a button or a palette item
 * carries its input; a key carries only itself.
 */
export interface ActionInput {
  /** The key press that asked for the action, when a key did. */
  key?: KeyPress;
  /** Without notices (the update check at start). */
  quiet?: boolean;
  entry?: Entry;
  path?: string;
  paths?: readonly string[];
  /** An opener's id ("vscode", "explorer", "visualstudio", ...). */
  target?: string;
  /** A remote host. */
  host?: string;
  /** A workspace's name (for a new workspace, the name offered). */
  name?: string;
  to?: Location;
}

/** An action with its input: what a menu entry, a button or a palette item runs. */
export interface ActionCall {
  action: ActionId;
  input?: ActionInput;
}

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
// Selected text is what Ctrl+C and Ctrl+X copy, by the web view's own copy.
const filesToClipboard = (s: Situation) => localSelection(s) && !s.textSelected;
const inPalette = (s: Situation) => s.paletteOpen;

export const ACTIONS = {
  // The actions with keys. The key table takes their bindings reach by reach
  // in this order, so this order is the order in which keys are tried.
  palette: {
    label: "Go to a file, folder or command",
    keys: [bind("everywhere", "Ctrl+K"), bind("everywhere", "Ctrl+P", { without: ["shift"] })],
  },
  paletteCommands: { label: "Show all commands", keys: [bind("everywhere", "Ctrl+Shift+P")] },
  // The open palette's own keys: its input has the focus, but they are not for the text.
  paletteClose: { label: "Close the palette", keys: [bind("palette", "Escape")], when: inPalette },
  paletteNext: { label: "Next item", keys: [bind("palette", "ArrowDown")], when: inPalette },
  palettePrevious: { label: "Previous item", keys: [bind("palette", "ArrowUp")], when: inPalette },
  paletteRunPrimary: { label: "Open the item in the primary editor", keys: [bind("palette", "Ctrl+Enter")], when: inPalette },
  paletteRun: { label: "Go to the item, or run the command", keys: [bind("palette", "Enter", { without: ["ctrl"] })], when: inPalette },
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
  goHome: { label: "Home folder", keys: [bind("window", "Alt+Home")] },
  newFolder: { label: "New folder", keys: [bind("list", "Ctrl+Shift+N")] },
  copyPaths: { label: "Copy path", keys: [bind("list", "Ctrl+Shift+C")], when: (s) => s.selected > 0 },
  selectAll: { label: "Select all", keys: [bind("list", "Ctrl+A")] },
  copy: { label: "Copy", keys: [bind("list", "Ctrl+C")], when: filesToClipboard },
  cut: { label: "Cut", keys: [bind("list", "Ctrl+X")], when: filesToClipboard },
  paste: { label: "Paste {} item(s)", keys: [bind("list", "Ctrl+V")] },
  rename: { label: "Rename", keys: [bind("list", "F2")] },
  undo: { label: "Undo", keys: [bind("list", "Ctrl+Z", { without: ["shift"] })] },
  trash: { label: perPlatform("moveToBin"), keys: [bind("list", "Delete")] },
  clearSelection: { label: "Clear the selection", keys: [bind("list", "Escape", KEEP)] },
  move: { label: "Move the selection", keys: MOVE_KEYS.map((key) => bind("list", key)), when: (s) => s.filesView },
  openTab: { label: "Open in new tab", keys: [bind("list", "Ctrl+Enter", KEEP)], when: (s) => s.oneFolder },
  openPrimary: { label: "Open in the primary editor", keys: [bind("list", "Shift+Enter", KEEP)], when: (s) => s.selected === 1 },
  open: { label: "Open", keys: [bind("list", "Enter", KEEP)], when: (s) => s.selected === 1 },
  contextMenu: { label: "Show the menu of the selection", keys: [bind("list", "Shift+F10"), bind("list", "ContextMenu")] },
  paletteTyped: { label: "Search for the typed character", keys: [bind("list", CHARACTER, { without: ["ctrl", "alt"] })] },

  // The palette's commands and the buttons without keys.
  openThisFolderIn: { label: "Open this folder in {}" },
  toggleHidden: { label: "Toggle hidden files", keys: [bind("list", "Ctrl+H", { without: ["shift", "alt"] })] },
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
  gitFetchAll: { label: "Fetch all projects here" },
  gitPullAll: { label: "Pull all projects here (fast-forward)" },
  toggleGitStatus: { label: "Toggle git status letters" },
  toggleAutoFetch: { label: "Toggle background fetch (every 15 minutes)" },

  // The context menus, the sidebar, the palette's items and the buttons;
  // each takes its input from where it is shown.
  goTo: { label: "Go to {}" },
  reveal: { label: "Show in its folder" },
  openIn: { label: "Open in {}" },
  openWith: { label: "Open with {}" },
  openWithOther: { label: "Other application…" },
  pin: { label: "Pin to sidebar" },
  unpin: { label: "Unpin" },
  addToWorkspace: { label: 'Add to workspace "{}"' },
  addToNewWorkspace: { label: "Add to new workspace…" },
  removeFromWorkspace: { label: 'Remove from "{}"' },
  remoteVsCode: { label: "Open in VS Code (Remote SSH)" },
  remoteTerminal: { label: "SSH terminal here" },
  download: { label: "Download to Downloads" },
  renameWorkspace: { label: "Rename workspace" },
  deleteWorkspace: { label: "Delete workspace (keeps files)" },
  showAttention: { label: "Show" },
  calculateSize: { label: "Calculate size" },
  gitFetch: { label: "Fetch" },
  gitPull: { label: "Pull (fast-forward)" },
} satisfies Record<string, Action>;

export type ActionId = keyof typeof ACTIONS;

/**
 * The other words some menu entries and buttons give an action, where they
 * say what it does there: "Show in Files" opens in the file manager.
 */
export const WORDINGS = {
  openInVisualStudio: "Open in Visual Studio",
  showInExplorer: perPlatform("showInFileManager"),
  openFolderIn: "Open folder in {}",
  pinFolder: "Pin this folder",
  unpinFolder: "Unpin this folder",
  copyFolderPath: "Copy folder path",
  copyRemotePath: "Copy remote path",
  copyScpPath: "Copy scp path",
  pinItem: "Pin",
  makeWorkspace: "Make workspace",
  paneVisualStudio: "Visual Studio",
  paneShowInExplorer: perPlatform("paneShowInFileManager"),
  paneRemoteVsCode: "Open in VS Code (Remote)",
  paneRemoteTerminal: "SSH terminal",
  paneDownload: "Download",
} satisfies Record<string, Label>;

export type WordingId = keyof typeof WORDINGS;

const action = (id: ActionId): Action => ACTIONS[id];

/** Whether an action acts in this situation: its when-rule, shared by its keys and its menu entries. */
export function acts(id: ActionId, s: Situation): boolean {
  return action(id).when?.(s) ?? true;
}

/** The facts of a situation that come from the selection and the location. */
export function selectionFacts(selected: readonly Entry[], ssh: boolean): Pick<Situation, "selected" | "oneFolder" | "ssh"> {
  return { selected: selected.length, oneFolder: selected.length === 1 && selected[0].is_dir, ssh };
}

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
  ...bindingsAt("palette"),
  { gate: "the palette is open (the keys are for its input)", stops: (_, s) => s.paletteOpen },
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
    if (!acts(rule.action, s)) continue;
    return { action: rule.action, suppress: !rule.binding.keepDefault };
  }
  return null;
}

/**
 * Whether the web view's own copy or cut must be kept from a key no action
 * took: without a text selection it would take the desktop clipboard and
 * leave it empty, losing whatever the user had put there.
 */
export function guardsClipboard(k: KeyPress, s: Situation): boolean {
  const key = k.key.toLowerCase();
  const copyKey = (k.ctrl && !k.alt && (key === "c" || key === "x" || key === "insert")) || (k.shift && key === "delete");
  return copyKey && !s.textSelected;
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

/** The label (or other wording) on `platform`, each "{}" replaced by the next detail. */
export function labelOf(id: ActionId | WordingId, platform: Platform, ...details: (string | number)[]): string {
  const label: Label = id in WORDINGS ? WORDINGS[id as WordingId] : action(id as ActionId).label;
  let at = 0;
  return (typeof label === "string" ? label : label[platform]).replace(/\{\}/g, () => String(details[at++] ?? ""));
}

/** A button's tooltip: "Back (Alt+←)". */
export function buttonTitle(id: ActionId, platform: Platform): string {
  const text = action(id).tip ?? labelOf(id, platform);
  const keys = shortcut(id);
  return keys ? `${text} (${keys})` : text;
}

/** A menu entry: the action it runs with its input, its label, and its action's shortcut where it shows one. */
export interface MenuLine extends ActionCall {
  label: string;
  kbd?: string;
}

export type MenuEntry = MenuLine | "separator";

export interface LineOptions {
  /** Other words for the action here. */
  wording?: WordingId;
  /** What each "{}" of the label stands for. */
  details?: (string | number)[];
  /** Leave the action's shortcut out. */
  plain?: boolean;
}

/** A menu entry for an action: its label on `platform`, its shortcut unless plain, and its input. */
export function menuLine(id: ActionId, platform: Platform, input?: ActionInput, opts: LineOptions = {}): MenuLine {
  const line: MenuLine = { action: id, label: labelOf(opts.wording ?? id, platform, ...(opts.details ?? [])) };
  const kbd = opts.plain ? undefined : shortcut(id);
  if (kbd) line.kbd = kbd;
  if (input) line.input = input;
  return line;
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
  "undo",
  "gitFetchAll",
  "gitPullAll",
  "toggleGitStatus",
  "toggleAutoFetch",
] as const satisfies readonly ActionId[];

export interface PaletteCommand extends ActionCall {
  label: string;
}

export function paletteCommands(openers: readonly Opener[], platform: Platform): PaletteCommand[] {
  return PALETTE_COMMANDS.flatMap((id): PaletteCommand[] =>
    id === "openThisFolderIn"
      ? openers.map((opener) => ({ action: id, label: labelOf(id, platform, opener.label), input: { target: opener.id } }))
      : [{ action: id, label: labelOf(id, platform) }],
  );
}
