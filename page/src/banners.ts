// The attention banners above the list and the projects view: projects with
// many uncommitted changes (the two worst), repositories without a remote,
// repositories with unpushed commits, and repositories whose git gave no
// answer (which are never counted as without a remote).

import { GIT_NO_ANSWER } from "./cells";
import { escapeHtml } from "./escape";
import type { IconName } from "./icons";
import { icon } from "./icons";
import type { ProjectInfo } from "./types";

/** Uncommitted changes from which a project gets a banner of its own. */
export const CRITICAL_CHANGES = 20;
const CRITICAL_SHOWN = 2;

export interface Banner {
  critical: boolean;
  icon: IconName;
  /** The text before the bold part. */
  text: string;
  bold?: string;
  /** The folder that "Show" selects. */
  show?: string;
}

/** The banners for the records of the last reload, in reply order. */
export function attentionBanners(infos: readonly ProjectInfo[], baseName: (path: string) => string): Banner[] {
  const banners: Banner[] = [];
  const critical = infos
    .filter((i) => (i.dirty ?? 0) >= CRITICAL_CHANGES)
    .sort((a, b) => b.dirty! - a.dirty!)
    .slice(0, CRITICAL_SHOWN);
  for (const info of critical) {
    banners.push({
      critical: true,
      icon: "alert",
      text: `${baseName(info.path)}: `,
      bold: `${info.dirty} uncommitted changes`,
      show: info.path,
    });
  }
  const noRemote = infos.filter((i) => i.git && !i.git_unknown && !i.remote);
  if (noRemote.length > 0) {
    const who = noRemote.length === 1 ? `${baseName(noRemote[0].path)} has` : `${noRemote.length} repos have`;
    banners.push({ critical: false, icon: "cloud", text: `${who} no remote and aren't backed up` });
  }
  const ahead = infos.filter((i) => (i.ahead ?? 0) > 0).length;
  if (ahead > 0) {
    banners.push({ critical: false, icon: "upload", text: `${ahead} repo${ahead === 1 ? " has" : "s have"} unpushed commits` });
  }
  const unknown = infos.filter((i) => i.git && i.git_unknown);
  if (unknown.length > 0) {
    const who = unknown.length === 1 ? baseName(unknown[0].path) : `${unknown.length} repos`;
    banners.push({ critical: false, icon: "alert", text: `${who}: ${GIT_NO_ANSWER}` });
  }
  return banners;
}

export function bannerMarkup(b: Banner, showLabel: string): string {
  return (
    `<div class="${b.critical ? "a c" : "a"}">${icon(b.icon, 14)}<span>${escapeHtml(b.text)}` +
    (b.bold ? `<b>${escapeHtml(b.bold)}</b>` : "") +
    "</span>" +
    (b.show !== undefined ? `<button class="show" data-show="${escapeHtml(b.show)}">${escapeHtml(showLabel)}</button>` : "") +
    "</div>"
  );
}
