// The command palette: the overlay that jumps to folders and projects, finds
// files under the current folder through the native search, and runs the
// ">" commands. Its items come from palette.ts; this view keeps the
// open list, the selected item, the search timer and the palette generation.

import * as commands from "../commands";
import { navigate } from "../nav";
import { performCall } from "../perform";
import {
  EMPTY_HINT,
  fileItems,
  paletteItems,
  paletteMarkup,
  SECTION,
  searchingMessage,
  searchMessage,
} from "../palette";
import type { PaletteItem } from "../palette";
import { flush, invalidateAll } from "../redraw";
import { state, tab } from "../state";
import { isEntryRow } from "../types";
import { scrollFor } from "../virtual";
import type { View } from "../views";
import { el, show } from "./dom";
import "../palette.css";

/** The pause after the last keystroke before the files are searched. */
const SEARCH_DELAY_MS = 140;

let items: PaletteItem[] = [];
let selected = 0;
let message: string | null = null;
let timer: ReturnType<typeof setTimeout> | undefined;
/** Grows with every refresh; a search reply is drawn only while it still holds. */
let generation = 0;

const grouping = new Intl.NumberFormat();

function draw(): void {
  const list = el("palList");
  list.innerHTML = paletteMarkup(items, selected, message);
  list.querySelector(".it.on")?.scrollIntoView({ block: "nearest" });
}

function refresh(): void {
  const input = el<HTMLInputElement>("palInput");
  const q = input.value.trim();
  clearTimeout(timer);
  const gen = ++generation;
  const built = paletteItems(input.value, {
    workspaces: state.settings.workspaces,
    frecency: state.settings.frecency,
    nowSec: Date.now() / 1000,
    openers: state.openers,
    platform: state.platform,
    paths: state.paths,
    updates: commands.selfUpdating(),
  });
  items = built.items;
  selected = 0;
  const loc = tab().loc;
  if (built.commandMode || (q !== "" && loc.kind !== "local")) message = null;
  else if (q === "") message = EMPTY_HINT;
  else {
    const root = loc.kind === "local" ? loc.path : "";
    message = searchingMessage(root);
    timer = setTimeout(() => void search(gen, root, q), SEARCH_DELAY_MS);
  }
  draw();
}

async function search(gen: number, root: string, q: string): Promise<void> {
  const reply = await commands.search(root, q, 60);
  if (gen !== generation || !reply) return;
  items = items.filter((item) => item.section !== SECTION.files).concat(fileItems(reply.hits, q));
  message = searchMessage(reply, (n) => grouping.format(n));
  draw();
}

function paletteOpen(): boolean {
  return !el("palette").classList.contains("hidden");
}

function openPalette(initial: string): void {
  const input = el<HTMLInputElement>("palInput");
  show(el("palette"), true);
  input.value = initial;
  input.focus();
  refresh();
}

function closePalette(): void {
  show(el("palette"), false);
  el("list").focus();
}

/** Shows a file hit in its folder, selected and scrolled into view. */
async function reveal(path: string): Promise<void> {
  const parent = state.paths.parent(path);
  if (parent === null) return;
  await navigate({ kind: "local", path: parent });
  tab().sel = new Set([path]);
  // Draw the new folder first: its first frame scrolls the list to the top.
  flush();
  const index = state.rows.findIndex((row) => isEntryRow(row) && row.entry.path === path);
  if (index >= 0) {
    const list = el("list");
    const top = scrollFor(index, list.scrollTop, list.clientHeight);
    if (top !== null) list.scrollTop = top;
  }
  invalidateAll();
}

/** Closes the palette and runs the item (its Ctrl variant with `ctrl`). */
function runItem(item: PaletteItem | undefined, ctrl: boolean): void {
  if (!item) return;
  closePalette();
  performCall(ctrl ? (item.withCtrl ?? item.run) : item.run);
}

function moveSelection(step: 1 | -1): void {
  selected = step > 0 ? Math.min(selected + 1, items.length - 1) : Math.max(selected - 1, 0);
  draw();
}

function wirePalette(): void {
  const input = el<HTMLInputElement>("palInput");
  input.addEventListener("input", refresh);
  el("palList").addEventListener("click", (e) => {
    const row = (e.target as Element).closest<HTMLElement>("[data-pi]");
    runItem(row ? items[Number(row.dataset.pi)] : undefined, e.ctrlKey || e.metaKey);
  });
  const backdrop = el("palette");
  backdrop.addEventListener("mousedown", (e) => {
    if (paletteOpen() && !(e.target as Element).closest(".pal")) closePalette();
  });
}

export const paletteView: View = {
  wire: wirePalette,
  actions: {
    palette: () => openPalette(""),
    paletteCommands: () => openPalette("> "),
    paletteTyped({ key }) {
      if (key) openPalette(key.key);
    },
    // The palette's own keys; the key table gives them to it only while it is open.
    paletteClose: closePalette,
    paletteNext: () => moveSelection(1),
    palettePrevious: () => moveSelection(-1),
    paletteRun: () => runItem(items[selected], false),
    paletteRunPrimary: () => runItem(items[selected], true),
    reveal({ path }) {
      if (path !== undefined) void reveal(path);
    },
  },
};
