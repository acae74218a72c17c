// The toolbar: the history buttons, the breadcrumb bar and the path entry
// that replaces it while the user types a path.

import { buttonTitle, shortcut } from "../actions";
import { escapeHtml } from "../escape";
import { icon } from "../icons";
import { crumbs } from "../location";
import type { Crumb } from "../location";
import { back, forward, navigate, reload, up } from "../nav";
import { parsePathText } from "../parsepath";
import { homePath, state, tab } from "../state";
import type { View } from "../views";
import { el, show } from "./dom";

let shown: Crumb[] = [];

function drawToolbar(): void {
  const t = tab();
  shown = crumbs(t.loc, state.paths, state.platform === "windows");
  el("crumbs").innerHTML =
    shown
      .map(
        (c, i) =>
          (i > 0 ? '<span class="sep">›</span>' : "") +
          `<button class="crumb${i === shown.length - 1 ? " last" : ""}" data-c="${i}">${escapeHtml(c.label)}</button>`,
      )
      .join("") + '<span class="fill"></span>';
  el<HTMLButtonElement>("back").disabled = t.back.length === 0;
  el<HTMLButtonElement>("fwd").disabled = t.fwd.length === 0;
}

function openPathEntry(): void {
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

function wireToolbar(): void {
  const buttons = [
    ["back", "back", "back", back],
    ["fwd", "fwd", "forward", forward],
    ["up", "up", "up", up],
    ["refresh", "refresh", "reload", reload],
  ] as const;
  for (const [id, iconName, action, act] of buttons) {
    const button = el(id);
    button.innerHTML = icon(iconName, 17);
    button.title = buttonTitle(action, state.platform);
    button.addEventListener("click", () => void act());
  }
  el("filterKey").textContent = shortcut("palette", " ") ?? "";

  const bar = el("crumbs");
  bar.title = buttonTitle("pathEntry", state.platform);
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

export const toolbarView: View = {
  draws: { toolbar: drawToolbar },
  wire: wireToolbar,
  actions: { pathEntry: openPathEntry },
};
