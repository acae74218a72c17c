// The popup menu every context menu uses, and the rule that the web view's
// own context menu shows only over text inputs, pre blocks and the preview.

import type { MenuItem } from "../actions";
import { escapeHtml } from "../escape";
import { menuPosition } from "../placement";
import type { View } from "../views";
import { el, show } from "./dom";

let current: MenuItem[] = [];

export function showMenu(x: number, y: number, items: MenuItem[]): void {
  const menu = el("menu");
  current = items;
  menu.innerHTML = items
    .map((item, i) =>
      item === "separator"
        ? "<hr>"
        : `<button data-mi="${i}"><span>${escapeHtml(item.label)}</span>` +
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
}

function hideMenu(): void {
  show(el("menu"), false);
}

function menuOpen(): boolean {
  return !el("menu").classList.contains("hidden");
}

function wireMenu(): void {
  const menu = el("menu");
  menu.addEventListener("click", (e) => {
    const button = (e.target as Element).closest<HTMLElement>("[data-mi]");
    if (!button) return;
    const item = current[Number(button.dataset.mi)];
    hideMenu();
    if (item && item !== "separator") item.act();
  });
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
  document.addEventListener("contextmenu", (e) => {
    const target = e.target as Element;
    if (target.closest("input, textarea, pre, #preview")) return;
    e.preventDefault();
  });
}

export const menuView: View = { wire: wireMenu };
