// The toolbar: the history buttons, the breadcrumb bar and the path entry
// that replaces it while the user types a path. A path too long for the bar
// folds its first crumbs into an ellipsis crumb whose menu leads to them, so
// the bar never widens the window.

import { buttonTitle, shortcut } from "../actions";
import { icon } from "../icons";
import { crumbs } from "../location";
import { foldedCrumbs } from "../placement";
import type { Crumb } from "../location";
import { navigate } from "../nav";
import { perform } from "../perform";
import { isRefusal, parsePathText } from "../parsepath";
import { notice } from "../notice";
import { invalidate } from "../redraw";
import { homePath, state, tab } from "../state";
import type { View } from "../views";
import { el, show } from "./dom";
import { showMenu } from "./menu";
import { nameHtml } from "../names";

let shown: Crumb[] = [];
/** How many of the first crumbs are folded into the ellipsis crumb. */
let folded = 0;

const FILL_MIN = 24;

/** The crumbs from `from` on, after an ellipsis crumb when some are folded. */
function crumbsMarkup(from: number, ellipsis: boolean): string {
  let html = ellipsis ? '<button class="crumb more" data-c="more">…</button>' : "";
  for (let i = from; i < shown.length; i++) {
    if (i > 0 || ellipsis) html += '<span class="sep">›</span>';
    html += `<button class="crumb${i === shown.length - 1 ? " last" : ""}" data-c="${i}">${nameHtml(shown[i].label)}</button>`;
  }
  return html + '<span class="fill"></span>';
}

function drawCrumbs(): void {
  const bar = el("crumbs");
  folded = 0;
  // Hidden (the path entry is open) there is nothing to measure: closing the
  // entry draws the bar again.
  if (bar.clientWidth === 0 || shown.length === 0) {
    bar.innerHTML = crumbsMarkup(0, false);
    return;
  }
  // Measure every crumb at its own width, the ellipsis crumb among them.
  bar.innerHTML = crumbsMarkup(0, true);
  bar.classList.add("measuring");
  const widths = [...bar.querySelectorAll<HTMLElement>(".crumb:not(.more)")].map(
    (c) => c.offsetWidth + (c.previousElementSibling as HTMLElement).offsetWidth,
  );
  widths[0] -= (bar.querySelector(".crumb:not(.more)")!.previousElementSibling as HTMLElement).offsetWidth;
  const more = bar.querySelector<HTMLElement>(".more")!.offsetWidth;
  bar.classList.remove("measuring");
  const style = getComputedStyle(bar);
  const room = bar.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - FILL_MIN;
  folded = foldedCrumbs(widths, room, more);
  bar.innerHTML = crumbsMarkup(folded, folded > 0);
}

function drawToolbar(): void {
  const t = tab();
  shown = crumbs(t.loc, state.paths, state.platform === "windows");
  drawCrumbs();
  el<HTMLButtonElement>("back").disabled = t.back.length === 0;
  el<HTMLButtonElement>("fwd").disabled = t.fwd.length === 0;
}

/** The menu of the folded crumbs, under the ellipsis crumb. */
function showFolded(anchor: Element): void {
  const at = anchor.getBoundingClientRect();
  showMenu(
    at.left,
    at.bottom + 4,
    shown.slice(0, folded).map((c) => (c.to ? { label: c.label, action: "goTo", input: { to: c.to } } : { label: c.label, action: "goTo" })),
  );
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
  invalidate("toolbar");
}

function wireToolbar(): void {
  const buttons = [
    ["back", "back", "back"],
    ["fwd", "fwd", "forward"],
    ["up", "up", "up"],
    ["refresh", "refresh", "reload"],
  ] as const;
  for (const [id, iconName, action] of buttons) {
    const button = el(id);
    button.innerHTML = icon(iconName, 17);
    button.title = buttonTitle(action, state.platform);
    button.addEventListener("click", () => perform(action));
  }
  el("filterKey").textContent = shortcut("palette", " ") ?? "";

  const bar = el("crumbs");
  bar.title = buttonTitle("pathEntry", state.platform);
  bar.addEventListener("click", (e) => {
    const target = e.target as Element;
    if (target.closest(".fill")) return openPathEntry();
    const more = target.closest(".more");
    if (more) return showFolded(more);
    const crumb = target.closest<HTMLElement>("[data-c]");
    const to = crumb ? shown[Number(crumb.dataset.c)]?.to : null;
    if (to) void navigate(to);
  });

  const input = el<HTMLInputElement>("pathInput");
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") {
      e.preventDefault();
      const parsed = parsePathText(input.value, homePath(), state.platform);
      closePathEntry();
      el("list").focus();
      // A typed path that cannot be listed says why and leaves the window
      // where it was, rather than in an empty folder of that name.
      if (isRefusal(parsed)) notice(parsed.refused, true);
      else if (parsed) void navigate(parsed, true, { keepOnFailure: true });
    } else if (e.key === "Escape") {
      e.preventDefault();
      closePathEntry();
      el("list").focus();
    }
  });
  input.addEventListener("blur", closePathEntry);
  window.addEventListener("resize", () => invalidate("toolbar"));
}

export const toolbarView: View = {
  draws: { toolbar: drawToolbar },
  wire: wireToolbar,
  actions: { pathEntry: openPathEntry },
};
