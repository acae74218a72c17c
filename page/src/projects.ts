// The projects view as data and markup: which entries are project cards,
// how recently each was worked on, the activity bands they fall into, the
// families worth offering, and each card's title and meta line. Built as
// text so the view sets a thousand cards at once.

import { GIT_NO_ANSWER, gitUnknown, kindTag, shortBranch } from "./cells";
import { badgeColour, kindColour } from "./colours";
import { escapeHtml } from "./escape";
import type { Family } from "./families";
import { suggestFamilies } from "./families";
import { formatAge } from "./formats";
import { cssImage, folderIcon, icon } from "./icons";
import { filterText, keepEntry } from "./listing";
import type { Entry, ProjectInfo } from "./types";
import { nameHtml, nameText } from "./names";

export const NO_PROJECTS =
  "No projects detected in this folder. Quarn looks for .git, package.json, Cargo.toml, .sln and similar.";

/** The narrowest a card gets: the grid's column width, and what the first screen is counted in. */
export const CARD_WIDTH = 230;

export const BAND_HEADINGS = ["Active · last 15 days", "Warm · 16–60 days", "Dormant · 60+ days"] as const;
export const FAMILIES_HEADING = "Families · suggested groups";

/** The folders of the entry list that the file list would show and that are projects, in list order. */
export function candidates(entries: readonly Entry[], filter: string, showHidden: boolean): Entry[] {
  const text = filterText(filter);
  return entries.filter((e) => e.is_dir && !!e.project && keepEntry(e, text, showHidden));
}

/** When the project was last worked on: its last commit, else the folder's modification time. */
export function activityTime(entry: Entry, info: ProjectInfo | undefined): number {
  return info?.last_commit ? info.last_commit : entry.modified;
}

/** 0 active (at most 15 days), 1 warm (at most 60), 2 dormant. */
export function bandOf(time: number, nowMs: number): 0 | 1 | 2 {
  const days = (nowMs / 1000 - time) / 86400;
  return days <= 15 ? 0 : days <= 60 ? 1 : 2;
}

export interface MetaPiece {
  /** The class of the piece, "" for none. */
  cls: string;
  text: string;
}

/** The card's meta line, piece by piece, in its order. */
export function metaPieces(info: ProjectInfo | undefined, activity: number, nowMs: number): MetaPiece[] {
  const pieces: MetaPiece[] = [];
  if (gitUnknown(info)) {
    pieces.push({ cls: "unk", text: GIT_NO_ANSWER }, { cls: "age", text: formatAge(activity, nowMs) });
    return pieces;
  }
  if (info?.git) {
    if (info.branch) pieces.push({ cls: "br", text: shortBranch(info.branch) });
    pieces.push(info.dirty ? { cls: "dirty", text: `${info.dirty} changed` } : { cls: "clean", text: "clean" });
  } else {
    pieces.push({ cls: "nogit", text: "no git" });
  }
  if (info?.ahead) pieces.push({ cls: "dirty", text: `${info.ahead} unpushed` });
  if (info?.behind) pieces.push({ cls: "dirty", text: `${info.behind} behind` });
  if (info?.git && !info.remote) pieces.push({ cls: "bad", text: "no remote" });
  pieces.push({ cls: "age", text: formatAge(activity, nowMs) });
  return pieces;
}

/**
 * The pictures every card shows, as CSS images set once on the view: a
 * thousand cards then hold no picture markup of their own (the folder's
 * badge is drawn by the view's style in the card's colour).
 */
export function cardPictures(): Record<string, string> {
  return { "--card-folder": cssImage(folderIcon("card", 20, false)), "--card-branch": cssImage(icon("branch", 12)) };
}

export function cardMarkup(entry: Entry, info: ProjectInfo | undefined, selected: boolean, nowMs: number): string {
  const kind = entry.project ?? "";
  const meta = metaPieces(info, activityTime(entry, info), nowMs)
    .map((p) => `<span class="${p.cls}">${escapeHtml(p.text)}</span>`)
    .join("");
  const colour = kindColour(kind);
  const badge = badgeColour(kind);
  const style = badge === colour ? `--lc:${colour}` : `--lc:${colour};--bc:${badge}`;
  return (
    `<button class="pc${selected ? " sel" : ""}" data-path="${escapeHtml(entry.path)}" style="${style}">` +
    `<span class="pt"><i class="pfi"></i><span class="pn">${nameHtml(entry.name)}</span>${kindTag(kind)}</span>` +
    `<span class="pm">${meta}</span></button>`
  );
}

export type Section =
  | { band: 0 | 1 | 2; cards: Entry[] }
  | { families: { family: Family; paths: string[] }[] };

/**
 * The view's sections in their order: each band that holds cards (newest
 * first within it), with the families offered after the active band, or
 * first when there is none.
 */
export function sections(
  cards: readonly Entry[],
  info: ReadonlyMap<string, ProjectInfo>,
  inWorkspace: (path: string) => boolean,
  nowMs: number,
): Section[] {
  const bands: { entry: Entry; time: number }[][] = [[], [], []];
  for (const entry of cards) {
    const time = activityTime(entry, info.get(entry.path));
    bands[bandOf(time, nowMs)].push({ entry, time });
  }
  // A member's folder is the first card of that name.
  const folderOf = new Map<string, string>();
  for (const entry of cards) if (!folderOf.has(entry.name)) folderOf.set(entry.name, entry.path);
  const offered = suggestFamilies(cards.map((e) => e.name))
    .map((family) => ({ family, paths: family.members.map((m) => folderOf.get(m)!) }))
    .filter(({ paths }) => paths.some((p) => !inWorkspace(p)));

  const out: Section[] = [];
  if (bands[0].length === 0 && offered.length > 0) out.push({ families: offered });
  bands.forEach((members, band) => {
    if (members.length === 0) return;
    // Array sort is stable: equal times keep list order.
    members.sort((a, b) => b.time - a.time);
    out.push({ band: band as 0 | 1 | 2, cards: members.map((m) => m.entry) });
    if (band === 0 && offered.length > 0) out.push({ families: offered });
  });
  return out;
}

function familyRow({ family }: { family: Family }, index: number, button: string): string {
  return (
    `<div class="fam"><b class="fn">${nameHtml(family.name)}</b>` +
    `<span class="fm" title="${escapeHtml(family.members.map(nameText).join(", "))}">${family.members.length} folders · ` +
    `${family.members.map(nameHtml).join(", ")}</span>` +
    `<button class="btn pri" data-fam="${index}">${escapeHtml(button)}</button></div>`
  );
}

const heading = (text: string) => `<div class="bh"><span>${escapeHtml(text)}</span></div>`;

/** Cards a section holds but whose markup is left for later. */
export interface LaterCards {
  /** Which card grid, counted over the card sections in their order. */
  grid: number;
  cards: Entry[];
}

/**
 * The markup of all sections; `makeWorkspace` is the families' button label.
 * Only the first `budget` cards are in it: the rest, grid by grid, are in
 * `later`, so a thousand cards can show their first screen in one frame.
 */
export function sectionsMarkup(
  all: readonly Section[],
  info: ReadonlyMap<string, ProjectInfo>,
  selected: ReadonlySet<string>,
  makeWorkspace: string,
  nowMs: number,
  budget = Infinity,
): { html: string; later: LaterCards[] } {
  let html = "";
  const later: LaterCards[] = [];
  let grid = 0;
  for (const section of all) {
    if ("families" in section) {
      html += `<section class="band fams">${heading(FAMILIES_HEADING)}`;
      html += section.families.map((f, i) => familyRow(f, i, makeWorkspace)).join("") + "</section>";
      continue;
    }
    const now = section.cards.slice(0, Math.max(0, budget));
    budget -= now.length;
    if (now.length < section.cards.length) later.push({ grid, cards: section.cards.slice(now.length) });
    html += `<section class="band">${heading(`${BAND_HEADINGS[section.band]} · ${section.cards.length}`)}<div class="cards">`;
    html += cardsMarkup(now, info, selected, nowMs) + "</div></section>";
    grid++;
  }
  return { html, later };
}

export function cardsMarkup(
  cards: readonly Entry[],
  info: ReadonlyMap<string, ProjectInfo>,
  selected: ReadonlySet<string>,
  nowMs: number,
): string {
  let html = "";
  for (const entry of cards) html += cardMarkup(entry, info.get(entry.path), selected.has(entry.path), nowMs);
  return html;
}
