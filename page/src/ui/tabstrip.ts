// The tab strip: one tab per Tab, close buttons when there are several, and
// the new-tab button.

import { buttonTitle } from "../actions";
import { escapeHtml } from "../escape";
import { icon } from "../icons";
import { locationLabel, windowTitle } from "../location";
import { activateTab, closeTab, openTab } from "../nav";
import { state, tab } from "../state";
import type { View } from "../views";
import { el } from "./dom";
import { nameHtml, nameText } from "../names";

function drawTabs(): void {
  // The window's title names the shown folder (the window host follows it).
  document.title = windowTitle(tab().loc, state.paths);
  const several = state.tabs.length > 1;
  const closeTitle = escapeHtml(buttonTitle("closeTab", state.platform));
  el("tabs").innerHTML =
    state.tabs
      .map((t, i) => {
        const label = locationLabel(t.loc, state.paths);
        return (
          `<div class="tab${i === state.active ? " on" : ""}" data-i="${i}" title="${escapeHtml(nameText(label))}">` +
          icon(t.loc.kind === "ssh" ? "server" : "folder", 13) +
          `<span class="tl">${nameHtml(label)}</span>` +
          (several ? `<button class="x" data-x="${i}" title="${closeTitle}">${icon("x", 12)}</button>` : "") +
          "</div>"
        );
      })
      .join("") +
    `<button id="addTab" class="add" title="${escapeHtml(buttonTitle("newTab", state.platform))}">${icon("plus", 14)}</button>`;
}

function wireTabstrip(): void {
  const strip = el("tabs");
  strip.addEventListener("click", (e) => {
    const target = e.target as Element;
    if (target.closest("#addTab")) return void openTab(tab().loc);
    const close = target.closest<HTMLElement>("[data-x]");
    if (close) return void closeTab(Number(close.dataset.x));
    const t = target.closest<HTMLElement>(".tab");
    if (t) void activateTab(Number(t.dataset.i));
  });
  // A middle press must not start the web view's auto-scroll.
  strip.addEventListener("mousedown", (e) => {
    if (e.button === 1) e.preventDefault();
  });
  strip.addEventListener("mouseup", (e) => {
    if (e.button !== 1) return;
    const t = (e.target as Element).closest<HTMLElement>(".tab");
    if (t) void closeTab(Number(t.dataset.i));
  });
}

export const tabstripView: View = { draws: { tabs: drawTabs }, wire: wireTabstrip };
