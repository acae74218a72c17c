// The projects view: the current location's project folders as cards in
// activity bands, the families it offers to make into workspaces, and the
// mouse on both. The cards are drawn again only when what they show changed;
// a selection change only moves the marks, so a double-click lands on the
// card its first click selected.

import "../projects.css";
import { labelOf } from "../actions";
import { escapeHtml } from "../escape";
import { navigate } from "../nav";
import { perform } from "../perform";
import { CARD_WIDTH, candidates, cardPictures, cardsMarkup, NO_PROJECTS, sections, sectionsMarkup } from "../projects";
import type { LaterCards, Section } from "../projects";
import { invalidate, SELECTION_PARTS } from "../redraw";
import { state, tab } from "../state";
import type { View } from "../views";
import { el } from "./dom";

/** What the cards were last drawn from; the same inputs need only the marks moved. */
let drawnFrom: unknown[] = [];
let offered: Extract<Section, { families: unknown }>["families"] = [];
/** Counts the full draws; cards left for later belong to the draw that left them. */
let drawing = 0;

/** Cards added to the view per task once its first screen is drawn. */
const LATER_CHUNK = 150;

/**
 * How many cards the first frame draws: those from the top to the bottom
 * of what is on screen, generously counted (the narrowest card, the
 * shortest row, a few rows more below), so that a view scrolled down has
 * the cards it showed when it is drawn again.
 */
function firstScreenCards(box: HTMLElement, top: number): number {
  const columns = Math.max(1, Math.ceil(box.clientWidth / CARD_WIDTH));
  const rows = Math.ceil((top + (box.clientHeight || 900)) / 80) + 2;
  return Math.max(40, columns * rows);
}

function workspaceFolders(): Set<string> {
  const folders = new Set<string>();
  for (const members of state.settings.workspaces.values()) for (const path of members) folders.add(path);
  return folders;
}

function drawProjects(): void {
  if (tab().view !== "projects") return;
  const box = el("projects");
  const folders = workspaceFolders();
  const inputs = [state.entries, state.info, state.rows, [...folders].join("\n"), state.loading, state.infoPending];
  if (inputs.length === drawnFrom.length && inputs.every((x, i) => x === drawnFrom[i])) {
    markCards();
    return;
  }
  drawnFrom = inputs;
  const generation = ++drawing;
  const cards = candidates(state.entries, state.filter, state.settings.hidden);
  // Until the listing and the projects' git state are in, the cards' bands,
  // branches and ages are not known: the view says it is waiting rather
  // than show every card as "no git" and "today", then reshuffle them.
  const pending = state.loading && state.entries.length === 0 ? "Loading…" : state.infoPending && cards.length > 0 ? pendingText(cards.length) : null;
  if (pending !== null) {
    offered = [];
    box.innerHTML = `<div class="pempty ppending">${escapeHtml(pending)}</div>`;
    return;
  }
  if (cards.length === 0) {
    offered = [];
    box.innerHTML = `<div class="pempty">${escapeHtml(NO_PROJECTS)}</div>`;
    return;
  }
  const nowMs = Date.now();
  const all = sections(cards, state.info, (p) => folders.has(p), nowMs);
  offered = all.flatMap((s) => ("families" in s ? s.families : []));
  const makeWorkspace = labelOf("makeWorkspace", state.platform);
  // A view scrolled down stays there: its cards down to the screen's
  // bottom are all in the markup.
  const top = box.scrollTop;
  const { html, later } = sectionsMarkup(all, state.info, tab().sel, makeWorkspace, nowMs, firstScreenCards(box, top));
  box.innerHTML = html;
  if (top > 0) box.scrollTop = top;
  if (later.length > 0) setTimeout(() => drawLater(generation, later, nowMs));
}

function pendingText(count: number): string {
  return `Reading the git state of ${count} project${count === 1 ? "" : "s"}…`;
}

/**
 * The cards below the first screen, a chunk per task, so the first frame
 * is not held up by a thousand cards and scrolling finds them all there.
 */
function drawLater(generation: number, later: LaterCards[], nowMs: number): void {
  if (generation !== drawing) return;
  if (tab().view !== "projects") {
    // Left half drawn: the next visit draws it whole.
    drawnFrom = [];
    return;
  }
  const grids = el("projects").querySelectorAll(".cards");
  let left = LATER_CHUNK;
  while (left > 0 && later.length > 0) {
    const next = later[0];
    const now = next.cards.splice(0, left);
    grids[next.grid]?.insertAdjacentHTML("beforeend", cardsMarkup(now, state.info, tab().sel, nowMs));
    left -= now.length;
    if (next.cards.length === 0) later.shift();
  }
  if (later.length > 0) setTimeout(() => drawLater(generation, later, nowMs));
}

function markCards(): void {
  const sel = tab().sel;
  for (const card of el("projects").querySelectorAll<HTMLElement>(".pc")) card.classList.toggle("sel", sel.has(card.dataset.path!));
}

function setSelection(sel: Set<string>): void {
  tab().sel = sel;
  invalidate(...SELECTION_PARTS);
}

const cardAt = (target: EventTarget | null) => (target as Element | null)?.closest?.<HTMLElement>(".pc[data-path]") ?? null;

function wireProjects(): void {
  const box = el("projects");
  for (const [name, image] of Object.entries(cardPictures())) box.style.setProperty(name, image);
  box.style.setProperty("--card-width", `${CARD_WIDTH}px`);
  box.addEventListener("click", (e) => {
    const fam = (e.target as Element).closest<HTMLElement>("[data-fam]");
    if (fam) {
      const found = offered[Number(fam.dataset.fam)];
      if (found) perform("addToWorkspace", { name: found.family.name, paths: found.paths });
      return;
    }
    const card = cardAt(e.target);
    if (!card) return;
    const path = card.dataset.path!;
    if (e.ctrlKey || e.metaKey) {
      const sel = new Set(tab().sel);
      if (!sel.delete(path)) sel.add(path);
      setSelection(sel);
    } else {
      setSelection(new Set([path]));
    }
  });
  box.addEventListener("dblclick", (e) => {
    const card = cardAt(e.target);
    if (card && e.button === 0) void navigate({ kind: "local", path: card.dataset.path! });
  });
  // Select before the menu of the selection opens; the file flows own the
  // menu itself, on the area this view shares with the list.
  box.addEventListener("contextmenu", (e) => {
    const card = cardAt(e.target);
    if (card && !tab().sel.has(card.dataset.path!)) setSelection(new Set([card.dataset.path!]));
  });
}

export const projectsView: View = { draws: { projects: drawProjects }, wire: wireProjects };
