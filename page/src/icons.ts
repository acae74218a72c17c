// The icon set, drawn inline as line drawings on a 24 × 24 grid, and the
// coloured folder and file icons. Everything here returns markup text.

import { badgeColour, extColour } from "./colours";

const LINES = {
  home: '<path d="M3 11l9-7.5 9 7.5"/><path d="M5.5 9.5V20h13V9.5"/><path d="M10 20v-5.5h4V20"/>',
  desktop: '<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M12 16v4M8 20h8"/>',
  downloads: '<path d="M12 4v11"/><path d="M7 10l5 5 5-5"/><path d="M5 20h14"/>',
  documents:
    '<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z"/><path d="M14 3v5h5"/><path d="M9 13h6M9 17h6"/>',
  pictures: '<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="8.5" cy="10" r="1.5"/><path d="M21 16l-5-5-9 8"/>',
  drive: '<rect x="3" y="8" width="18" height="8" rx="2"/><path d="M7 12h5"/><circle cx="17" cy="12" r=".6"/>',
  server:
    '<rect x="3" y="4" width="18" height="7" rx="2"/><rect x="3" y="13" width="18" height="7" rx="2"/><path d="M7 7.5h.01M7 16.5h.01"/>',
  star: '<path d="M12 3l2.8 5.9 6.2.7-4.6 4.3 1.2 6.2L12 17l-5.6 3.1 1.2-6.2L3 9.6l6.2-.7z"/>',
  folder: '<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>',
  back: '<path d="M19 12H5"/><path d="M11 6l-6 6 6 6"/>',
  fwd: '<path d="M5 12h14"/><path d="M13 6l6 6-6 6"/>',
  up: '<path d="M12 19V5"/><path d="M6 11l6-6 6 6"/>',
  refresh: '<path d="M20 12a8 8 0 1 1-2.34-5.66"/><path d="M20 4v5h-5"/>',
  search: '<circle cx="11" cy="11" r="6.5"/><path d="M20 20l-4.2-4.2"/>',
  plus: '<path d="M12 5v14M5 12h14"/>',
  x: '<path d="M6 6l12 12M18 6L6 18"/>',
  branch:
    '<circle cx="6" cy="5" r="2"/><circle cx="6" cy="19" r="2"/><circle cx="18" cy="7" r="2"/><path d="M6 7v10"/><path d="M18 9c0 5-8 3.5-11.2 8.3"/>',
  alert: '<path d="M12 3.5L2.5 20h19z"/><path d="M12 10v4.5M12 17.3h.01"/>',
  cloud: '<path d="M7 18.5h10a4 4 0 0 0 .6-7.96A6 6 0 0 0 6.3 9.3 4.6 4.6 0 0 0 7 18.5z"/>',
  upload: '<path d="M12 16V4"/><path d="M7 9l5-5 5 5"/><path d="M5 20h14"/>',
};

export type IconName = keyof typeof LINES;

export function icon(name: IconName, size = 16): string {
  return (
    `<svg class="i" width="${size}" height="${size}" viewBox="0 0 24 24" fill="none" stroke="currentColor"` +
    ` stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${LINES[name]}</svg>`
  );
}

export const PROJECT_FOLDER = "#4f9be8";
export const PLAIN_FOLDER = "#e9b949";

/**
 * A folder, blue with a kind badge when it is a project. With `badge`
 * false a project's folder comes without it, for a view that draws the
 * badge itself.
 */
export function folderIcon(kind: string | null, size = 18, badge = true): string {
  const colour = kind ? PROJECT_FOLDER : PLAIN_FOLDER;
  const circle =
    kind && badge
      ? `<circle cx="18" cy="17.5" r="3.6" fill="${badgeColour(kind)}" stroke="var(--bg-solid)" stroke-width="1.6"/>`
      : "";
  return (
    `<svg class="fico" width="${size}" height="${size}" viewBox="0 0 24 24" aria-hidden="true">` +
    `<path d="M2.5 6.5a2 2 0 0 1 2-2h4.7l2 2h8.3a2 2 0 0 1 2 2V11h-19z" fill="${colour}" opacity=".75"/>` +
    `<path d="M2.5 9.5h19V18a2 2 0 0 1-2 2h-15a2 2 0 0 1-2-2z" fill="${colour}"/>${circle}</svg>`
  );
}

/** A page with a folded corner and a band in the extension's colour. */
export function fileIcon(ext: string, size = 18): string {
  return (
    `<svg class="fico" width="${size}" height="${size}" viewBox="0 0 24 24" aria-hidden="true">` +
    `<path d="M6 2.5h8.5l5 5V20a1.5 1.5 0 0 1-1.5 1.5H6A1.5 1.5 0 0 1 4.5 20V4A1.5 1.5 0 0 1 6 2.5z"` +
    ` fill="var(--file)" stroke="var(--fileline)"/><path d="M14.5 2.5v5h5" fill="none" stroke="var(--fileline)"/>` +
    `<rect x="5" y="13.5" width="14" height="5" rx="1.2" fill="${extColour(ext)}"/></svg>`
  );
}

/** Markup of one picture as a CSS image, for many elements to share. */
export function cssImage(svg: string): string {
  const standalone = svg.replace("<svg ", '<svg xmlns="http://www.w3.org/2000/svg" ');
  return `url("data:image/svg+xml,${encodeURIComponent(standalone)}")`;
}
