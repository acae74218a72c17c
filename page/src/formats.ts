// How values are written in the list, the projects view and the preview:
// sizes, dates, relative ages and type texts.

import type { Entry } from "./types";

const UNITS = ["KB", "MB", "GB", "TB"];

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  const shown = value < 10 ? value.toFixed(1) : String(Math.round(value));
  return `${shown} ${UNITS[unit]}`;
}

const dateFormats = new Map<string, { time: Intl.DateTimeFormat; date: Intl.DateTimeFormat }>();

function formatsFor(locale: string | undefined) {
  const id = locale ?? "";
  let found = dateFormats.get(id);
  if (!found) {
    found = {
      time: new Intl.DateTimeFormat(locale, { hour: "2-digit", minute: "2-digit" }),
      date: new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric" }),
    };
    dateFormats.set(id, found);
  }
  return found;
}

/** The date of time `t` (seconds); `nowMs` and `locale` are for tests. */
export function formatDate(t: number | null | undefined, nowMs = Date.now(), locale?: string): string {
  if (!t) return "—";
  const when = new Date(t * 1000);
  const formats = formatsFor(locale);
  if (nowMs - t * 1000 < 86_400_000 && when.getDate() === new Date(nowMs).getDate()) {
    return "Today " + formats.time.format(when);
  }
  return formats.date.format(when);
}

export function formatAge(t: number | null | undefined, nowMs = Date.now()): string {
  if (!t) return "—";
  const days = (nowMs / 1000 - t) / 86400;
  if (days < 1) return "today";
  if (days < 2) return "yesterday";
  if (days < 30) return `${Math.floor(days)}d ago`;
  if (days < 365) return `${Math.floor(days / 30)}mo ago`;
  return `${Math.floor(days / 365)}y ago`;
}

/** `project` is the entry's project kind as the page currently knows it. */
export function typeText(entry: Pick<Entry, "is_dir" | "ext" | "project" | "link">): string {
  if (entry.is_dir) return entry.project ? `${entry.project} project` : "Folder";
  if (entry.link) return entry.link.folder !== null ? "Link to a folder" : "Link";
  return entry.ext ? `${entry.ext.toUpperCase()} file` : "File";
}
