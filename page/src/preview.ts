// The preview pane as decisions and markup: what it says about a location
// with nothing or several things selected, and for one entry its header, its
// details, its buttons and which content it previews (a picture, the start
// of a text file, a project's README, or nothing).

import { labelOf } from "./actions";
import { ACTIONS } from "./actions";
import type { ActionCall, ActionId, ActionInput } from "./actions";
import { GIT_NO_ANSWER } from "./cells";
import { escapeHtml } from "./escape";
import { formatAge, formatDate, formatSize, typeText } from "./formats";
import type { IconName } from "./icons";
import { entryIcon } from "./cells";
import { icon } from "./icons";
import type { PathOps } from "./paths";
import type { Entry, Location, Opener, Platform, ProjectInfo } from "./types";
import { nameHtml, nameParts } from "./names";

/** Shown as pictures, by the Entry's (lower case) extension. */
export const IMAGE_EXTS = new Set(["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg", "ico", "avif"]);
/** Files from this size on get no text preview (50 MiB). */
export const TEXT_LIMIT = 52428800;
export const README_CANDIDATES = ["README.md", "readme.md", "README.txt", "README"] as const;
export const README_CHARS = 6000;

export type Content = "image" | "text" | "readme" | "none";

/** What the content area of a single local entry shows. */
export function contentOf(entry: Entry): Content {
  if (entry.is_dir) return entry.project ? "readme" : "none";
  // A link's size is its own, not its target's, and its target may be a
  // folder, a pipe or nothing at all: the pane shows where it leads instead.
  if (entry.link) return "none";
  if (IMAGE_EXTS.has(entry.ext)) return "image";
  return entry.size > 0 && entry.size < TEXT_LIMIT ? "text" : "none";
}

/** A remote as people read it: no http(s) scheme in front, no ".git" at the end. */
export function cleanRemote(remote: string): string {
  return remote.replace(/^https?:\/\//, "").replace(/\.git$/, "");
}

export interface Detail {
  label: string;
  value: string;
  /** "mono", "warn", "ok" or "crit" */
  cls?: string;
}

export function details(entry: Entry, info: ProjectInfo | undefined, nowMs: number): Detail[] {
  const rows: Detail[] = [{ label: "Type", value: typeText(entry) }];
  if (entry.link) rows.push({ label: "Link to", value: entry.link.target, cls: "mono" });
  rows.push({ label: "Modified", value: formatDate(entry.modified, nowMs) });
  if (!entry.is_dir) rows.push({ label: "Size", value: formatSize(entry.size) });
  if (!info?.git) return rows;
  if (info.git_unknown) {
    rows.push({ label: "Git", value: GIT_NO_ANSWER, cls: "warn" });
    return rows;
  }
  rows.push({ label: "Branch", value: info.branch || "detached", cls: "mono" });
  rows.push(info.dirty ? { label: "Working tree", value: `${info.dirty} uncommitted`, cls: "warn" } : { label: "Working tree", value: "clean", cls: "ok" });
  rows.push({
    label: "Last commit",
    value: info.last_commit ? `${formatDate(info.last_commit, nowMs)} · ${formatAge(info.last_commit, nowMs)}` : "—",
  });
  rows.push(info.remote ? { label: "Remote", value: cleanRemote(info.remote) } : { label: "Remote", value: "none", cls: "crit" });
  if (info.ahead) rows.push({ label: "Unpushed", value: `${info.ahead} commits`, cls: "warn" });
  if (info.behind) rows.push({ label: "Behind", value: `${info.behind} commits`, cls: "warn" });
  return rows;
}

/** A button: its label, and the action it runs with its input. */
export interface PaneButton extends ActionCall {
  label: string;
  primary: boolean;
}

/** The buttons of one local entry, in their order. */
export function entryButtons(entry: Entry, openers: readonly Opener[], paths: PathOps, platform: Platform): PaneButton[] {
  const out: PaneButton[] = [];
  const openIn = (target: string, path: string) => ({ action: "openIn" as const, input: { target, path } });
  if (!entry.is_dir) out.push({ label: labelOf("open", platform), primary: true, ...openIn("default", entry.path) });
  openers
    .filter((o) => o.id !== "explorer")
    .forEach((o, i) => out.push({ label: o.label, primary: i === 0, ...openIn(o.id, entry.path) }));
  if (entry.project === ".NET") {
    const folder = entry.is_dir ? entry.path : (paths.parent(entry.path) ?? entry.path);
    out.push({ label: labelOf("paneVisualStudio", platform), primary: false, ...openIn("visualstudio", folder) });
  }
  out.push({ label: labelOf("paneShowInExplorer", platform), primary: false, ...openIn("explorer", entry.path) });
  if (entry.is_dir) {
    out.push({ label: labelOf("calculateSize", platform), primary: false, action: "calculateSize", input: { path: entry.path } });
  }
  return out;
}

/** The buttons of one remote entry on `host`: both remote openers for a folder, "Download" always. */
export function remoteButtons(entry: Entry, host: string, platform: Platform): PaneButton[] {
  const out: PaneButton[] = [];
  const input = { host, path: entry.path };
  if (entry.is_dir) {
    out.push({ label: labelOf("paneRemoteVsCode", platform), primary: true, action: "remoteVsCode", input });
    out.push({ label: labelOf("paneRemoteTerminal", platform), primary: false, action: "remoteTerminal", input });
  }
  out.push({ label: labelOf("paneDownload", platform), primary: false, action: "download", input });
  return out;
}

/** The parts of an action's input a button can carry, each in a data attribute of its name. */
const BUTTON_INPUT = ["target", "host", "path"] as const;

/**
 * A button carries its action and input in data attributes, which the view
 * hands to perform(). The size button is also where the size is written:
 * "data-size" marks it.
 */
function buttonMarkup(b: PaneButton): string {
  let data = ` data-action="${b.action}"`;
  for (const name of BUTTON_INPUT) {
    const value = b.input?.[name];
    if (value !== undefined) data += ` data-${name}="${escapeHtml(value)}"`;
  }
  if (b.action === "calculateSize") data += ` data-size="${escapeHtml(b.input?.path ?? "")}"`;
  return `<button class="btn${b.primary ? " pri" : ""}"${data}>${escapeHtml(b.label)}</button>`;
}

/** What a button's data attributes carry, read back. */
export function buttonCall(data: Partial<Record<string, string>>): ActionCall | null {
  if (data.action === undefined || !(data.action in ACTIONS)) return null;
  const input: ActionInput = {};
  for (const name of BUTTON_INPUT) if (data[name] !== undefined) input[name] = data[name];
  return { action: data.action as ActionId, input };
}

export function buttonsMarkup(buttons: readonly PaneButton[]): string {
  return `<div class="pvbtns">${buttons.map(buttonMarkup).join("")}</div>`;
}

/**
 * A path as markup that wraps after its separators: each name with its
 * separator is a box of its own, so a narrow pane breaks the path between
 * folder names, never inside one at a hyphen (a name longer than the line
 * still breaks where it must). A directional control in a name shows as
 * its mark, never reorders the path.
 */
export function pathMarkup(path: string): string {
  if (path === "") return "";
  return path
    .split(/(?<=[/\\])/)
    .map((piece) => `<span class="ps">${nameParts(piece)}</span>`)
    .join("");
}

function header(tile: string, title: string, sub: string): string {
  return (
    `<div class="pvhead"><div class="pvtile">${tile}</div><div class="pvid">` +
    `<div class="pvtitle">${nameHtml(title)}</div><div class="pvpath">${pathMarkup(sub)}</div></div></div>`
  );
}

export function detailsMarkup(rows: readonly Detail[], id = true): string {
  const cells = rows
    .map((r) => `<span class="k">${escapeHtml(r.label)}</span><span class="v${r.cls ? " " + r.cls : ""}">${escapeHtml(r.value)}</span>`)
    .join("");
  return `<div class="pvkv"${id ? ' id="pvkv"' : ""}>${cells}</div>`;
}

/** The header, details and buttons of one selected entry (the content follows separately). */
export function entryMarkup(
  entry: Entry,
  info: ProjectInfo | undefined,
  loc: Location,
  ctx: { openers: readonly Opener[]; paths: PathOps; platform: Platform; nowMs: number },
): string {
  const tile = entryIcon(entry, 40);
  let html = header(tile, entry.name, entry.path);
  if (loc.kind === "ssh") {
    return html + detailsMarkup(details(entry, undefined, ctx.nowMs), false) + buttonsMarkup(remoteButtons(entry, loc.host, ctx.platform));
  }
  html += detailsMarkup(details(entry, info, ctx.nowMs));
  return html + buttonsMarkup(entryButtons(entry, ctx.openers, ctx.paths, ctx.platform));
}

/** The pane with nothing or `count` (> 1) entries selected, by location kind. */
export function locationMarkup(
  loc: Location,
  label: string,
  count: number,
  ctx: { openers: readonly Opener[]; members: number; platform: Platform },
): string {
  const tile = (name: IconName) => icon(name, 34);
  if (loc.kind === "ssh") {
    return (
      header(tile("server"), loc.host, loc.path) +
      buttonsMarkup([
        { label: labelOf("paneRemoteVsCode", ctx.platform), primary: true, action: "remoteVsCode", input: { host: loc.host, path: loc.path } },
        { label: labelOf("remoteTerminal", ctx.platform), primary: false, action: "remoteTerminal", input: { host: loc.host, path: loc.path } },
      ])
    );
  }
  if (loc.kind === "workspace") {
    return (
      header(tile("folder"), loc.name, `Workspace · ${ctx.members} projects`) +
      '<p class="pvnote">Workspaces group projects without moving them on disk.</p>'
    );
  }
  const openers = ctx.openers.map((o, i): PaneButton => ({
    label: labelOf("openIn", ctx.platform, o.label),
    primary: i === 0,
    action: "openIn",
    input: { target: o.id, path: loc.path },
  }));
  let html = header(tile("drive"), label, loc.path) + buttonsMarkup(openers);
  html +=
    count > 1
      ? `<p class="pvcount">${count} items selected</p>`
      : '<p class="pvnote pvempty">Select something to preview it.<br>Press <kbd>Ctrl K</kbd> to search.</p>';
  return html;
}

/** A text preview: a README's name as a caption above its first characters, or a file's text. */
export function textMarkup(text: string, caption?: string): string {
  return (caption !== undefined ? `<div class="pvcap">${escapeHtml(caption)}</div>` : "") + `<pre class="pvtext">${escapeHtml(text)}</pre>`;
}

export const BINARY_TEXT = "Binary file, no text preview.";
