// The toolbar: the history buttons, the breadcrumb bar and the path entry
// that replaces it while the user types a path.

import { escapeHtml } from "../escape";
import { icon } from "../icons";
import { crumbs } from "../location";
import type { Crumb } from "../location";
import { back, forward, navigate, reload, up } from "../nav";
import { parsePathText } from "../parsepath";
import { homePath, state, tab } from "../state";
import { el, show } from "./dom";

let shown: Crumb[] = [];

export function drawCrumbs(): void {
  shown = crumbs(tab().loc, state.paths, state.platform === "windows");
  const bar = el("crumbs");
  bar.innerHTML =
    shown
      .map(
        (c, i) =>
          (i > 0 ? '<span class="sep">›</span>' : "") +
          `<button class="crumb${i === shown.length - 1 ? " last" : ""}" data-c="${i}">${escapeHtml(c.label)}</button>`,
      )
      .join("") + '<span class="fill"></span>';
}

export function openPathEntry(): void {
  const loc = tab().loc;
  const input = el<HTMLInputElement>("pathInput");
  input.value = loc.kind === "local" ? loc.path : loc.kind === "ssh" ? `${loc.host}:${loc.path}` : "";
  show(el("crumbs"), false);
  show(input, true);
  input.focus();
  input.select();
}

function closePathEntry(): void {
  show(el("pathInput"), false);
  show(el("crumbs"), true);
}

export function attachToolbar(): void {
  const buttons = [
    ["back", "back", "Back (Alt+←)", back],
    ["fwd", "fwd", "Forward (Alt+→)", forward],
    ["up", "up", "Up (Alt+↑)", up],
    ["refresh", "refresh", "Refresh (F5)", reload],
  ] as const;
  for (const [id, name, title, act] of buttons) {
    const button = el(id);
    button.innerHTML = icon(name, 17);
    button.title = title;
    button.addEventListener("click", () => void act());
  }

  const bar = el("crumbs");
  bar.title = "Click to type a path (Ctrl+L)";
  bar.addEventListener("click", (e) => {
    const target = e.target as Element;
    if (target.closest(".fill")) return openPathEntry();
    const crumb = target.closest<HTMLElement>("[data-c]");
    const to = crumb ? shown[Number(crumb.dataset.c)]?.to : null;
    if (to) void navigate(to);
  });

  const input = el<HTMLInputElement>("pathInput");
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      const loc = parsePathText(input.value, homePath(), state.platform);
      closePathEntry();
      el("list").focus();
      if (loc) void navigate(loc);
    } else if (e.key === "Escape") {
      e.preventDefault();
      closePathEntry();
      el("list").focus();
    }
  });
  input.addEventListener("blur", closePathEntry);
}
