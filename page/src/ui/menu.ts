// The popup menu every context menu uses, the context menu of the file list
// and the projects view (its entries come from menu.ts), and the rule that
// the web view's own context menu shows only over text inputs, pre blocks and
// the preview. While the menu is open it has the keyboard: ArrowUp and
// ArrowDown move among its entries, Enter chooses, Escape closes; no key
// reaches the page's bindings behind it. Closing gives the focus back to
// where it was. A chosen entry runs its action through perform().

import type { MenuEntry } from "../actions";
import * as commands from "../commands";
import { escapeHtml } from "../escape";
import { contextMenu } from "../menu";
import { performCall } from "../perform";
import { menuPosition } from "../placement";
import { selectedEntries, state, tab } from "../state";
import type { View } from "../views";
import { el, show } from "./dom";
import { clipboardCount, desktopHost } from "./flows";

let current: MenuEntry[] = [];
/** What had the focus when the menu opened. */
let focusBefore: HTMLElement | null = null;

export function showMenu(x: number, y: number, items: MenuEntry[]): void {
  const menu = el("menu");
  if (!menuOpen()) focusBefore = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  current = items;
  menu.innerHTML = items
    .map((item, i) =>
      item === "separator"
        ? "<hr>"
        : `<button data-mi="${i}" tabindex="-1"><span>${escapeHtml(item.label)}</span>` +
          (item.kbd ? `<kbd>${escapeHtml(item.kbd)}</kbd>` : "") +
          "</button>",
    )
    .join("");
  menu.style.left = "0px";
  menu.style.top = "0px";
  show(menu, true);
  const { left, top } = menuPosition(x, y, menu.offsetWidth, menu.offsetHeight, window.innerWidth, window.innerHeight);
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
  menu.focus({ preventScroll: true });
}

function hideMenu(): void {
  if (!menuOpen()) return;
  const menu = el("menu");
  const hadFocus = menu.contains(document.activeElement);
  show(menu, false);
  if (hadFocus && focusBefore?.isConnected) focusBefore.focus({ preventScroll: true });
  focusBefore = null;
}

function menuOpen(): boolean {
  return !el("menu").classList.contains("hidden");
}

function choose(button: HTMLElement): void {
  const item = current[Number(button.dataset.mi)];
  hideMenu();
  if (item && item !== "separator") performCall(item);
}

/**
 * The context menu of the current selection (or of the folder) at x, y. It
 * asks first what the desktop holds: the files a paste would take and the
 * applications for a single local file.
 */
async function showContextMenu(x: number, y: number): Promise<void> {
  const loc = tab().loc;
  const selected = selectedEntries();
  const one = loc.kind !== "ssh" && selected.length === 1 ? selected[0] : null;
  // A clipboard owner that is slow to answer does not hold the menu back.
  const late = new Promise<null>((done) => setTimeout(() => done(null), 400));
  const [held, applications] = await Promise.all([
    selected.length === 0 && loc.kind === "local" ? Promise.race([clipboardCount(), late]) : null,
    one ? commands.applications(one.path) : undefined,
  ]);
  const entries = contextMenu({
    platform: state.platform,
    loc,
    selected,
    openers: state.openers,
    pinned: state.settings.pinned,
    workspaces: state.settings.workspaces,
    clipboard: held ? held.count : (state.clipboard?.paths.length ?? 0),
    paths: state.paths,
    applications,
    chooser: one !== null && (await desktopHost()),
    repos: new Set([...state.info.values()].filter((i) => i.git).map((i) => i.path)),
  });
  showMenu(x, y, entries);
}

/**
 * The context menu asked for from the keyboard: under the selected row or
 * card in view (the cursor's first), else at the top of the list.
 */
async function showContextMenuFromKeys(): Promise<void> {
  const sel = tab().sel;
  const area = el("listWrap").getBoundingClientRect();
  const inView = (r: DOMRect) => r.height > 0 && r.bottom > area.top && r.top < area.bottom;
  const rows = [...document.querySelectorAll<HTMLElement>("#rows .row.sel, #projects .pc.sel")].map((e) => e.getBoundingClientRect());
  const at = sel.size > 0 ? rows.find(inView) : undefined;
  if (at) await showContextMenu(at.left + 24, at.bottom);
  else await showContextMenu(area.left + 24, area.top + 24);
  // From the keyboard, the first entry has the focus as soon as it shows.
  el("menu").querySelector<HTMLElement>("button[data-mi]")?.focus({ preventScroll: true });
}

/** Moves the focus `step` items on from the focused one, wrapping around. */
function moveFocus(step: 1 | -1): void {
  const buttons = [...el("menu").querySelectorAll<HTMLElement>("button[data-mi]")];
  if (buttons.length === 0) return;
  const at = buttons.indexOf(document.activeElement as HTMLElement);
  const next = at < 0 ? (step > 0 ? 0 : buttons.length - 1) : (at + step + buttons.length) % buttons.length;
  buttons[next].focus({ preventScroll: true });
}

function onKey(e: KeyboardEvent): void {
  if (!menuOpen()) return;
  // Runs before every other key listener: the menu's keys are its own.
  e.stopImmediatePropagation();
  if (e.key === "ArrowDown" || (e.key === "Tab" && !e.shiftKey)) moveFocus(1);
  else if (e.key === "ArrowUp" || e.key === "Tab") moveFocus(-1);
  else if (e.key === "Escape") hideMenu();
  else if (e.key === "Enter" || e.key === " ") {
    const focused = (document.activeElement as Element | null)?.closest<HTMLElement>("#menu [data-mi]");
    if (focused) choose(focused);
  } else return;
  e.preventDefault();
}

/** Text a user types or edits: the places where the web view's own menu is useful. */
function textTarget(target: Element): boolean {
  const input = target.closest("input");
  if (input) return ["text", "search", "url", "email", "password", "number", "tel"].includes(input.type);
  return target.closest("textarea, [contenteditable=true], pre, #preview") !== null;
}

function wireMenu(): void {
  const menu = el("menu");
  menu.tabIndex = -1;
  menu.addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-mi]");
    if (button) choose(button);
  });
  // Before the menu's own keys, which keep every key from later listeners.
  let fromKeys = false;
  window.addEventListener("keydown", (e) => (fromKeys = e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey)), true);
  window.addEventListener("keydown", onKey, true);
  // Any button pressed outside the menu closes it (capture: before the
  // press reaches whatever lies under the pointer).
  window.addEventListener(
    "mousedown",
    (e) => {
      if (menuOpen() && !menu.contains(e.target as Node)) hideMenu();
    },
    true,
  );
  window.addEventListener("blur", hideMenu);
  // The list and the projects view share the area; their mouse handlers
  // have already selected by the time the menu is asked for. Only a menu
  // asked for with the pointer opens here: the menu key and Shift+F10 have
  // their own action, and the web view follows them with a "contextmenu" of
  // its own at the focused element (with no button in Chromium, as the
  // right one in WebKit), which would open a second menu elsewhere, over the
  // first or under it depending on which answers last (`fromKeys`, above).
  window.addEventListener("mousedown", () => (fromKeys = false), true);
  el("listWrap").addEventListener("contextmenu", (e) => {
    e.preventDefault();
    const pointer = e.button === 2 && !fromKeys;
    fromKeys = false;
    if (pointer) void showContextMenu(e.clientX, e.clientY);
  });
  document.addEventListener("contextmenu", (e) => {
    if (e.target instanceof Element && textTarget(e.target)) return;
    e.preventDefault();
  });
}

export const menuView: View = { wire: wireMenu, actions: { contextMenu: () => void showContextMenuFromKeys() } };
