// How the page shows a name it did not write (a file or folder name, a path,
// a repository, branch, host or workspace name): isolated from the text
// around it, so its direction never reorders the sentence or the row it
// stands in, and with every directional formatting character shown as a
// visible mark, as editors show them. Without both, `invoice‮fdp.exe`
// reads "invoiceexe.pdf".

/** The directional formatting characters and the marks that show them. */
export const BIDI_CONTROLS: ReadonlyMap<string, { mark: string; title: string }> = new Map([
  ["\u202A", { mark: "LRE", title: "U+202A LEFT-TO-RIGHT EMBEDDING" }],
  ["\u202B", { mark: "RLE", title: "U+202B RIGHT-TO-LEFT EMBEDDING" }],
  ["\u202C", { mark: "PDF", title: "U+202C POP DIRECTIONAL FORMATTING" }],
  ["\u202D", { mark: "LRO", title: "U+202D LEFT-TO-RIGHT OVERRIDE" }],
  ["\u202E", { mark: "RLO", title: "U+202E RIGHT-TO-LEFT OVERRIDE" }],
  ["\u2066", { mark: "LRI", title: "U+2066 LEFT-TO-RIGHT ISOLATE" }],
  ["\u2067", { mark: "RLI", title: "U+2067 RIGHT-TO-LEFT ISOLATE" }],
  ["\u2068", { mark: "FSI", title: "U+2068 FIRST STRONG ISOLATE" }],
  ["\u2069", { mark: "PDI", title: "U+2069 POP DIRECTIONAL ISOLATE" }],
  ["\u200E", { mark: "LRM", title: "U+200E LEFT-TO-RIGHT MARK" }],
  ["\u200F", { mark: "RLM", title: "U+200F RIGHT-TO-LEFT MARK" }],
  ["\u061C", { mark: "ALM", title: "U+061C ARABIC LETTER MARK" }],
]);

const CONTROL = /[\u202A-\u202E\u2066-\u2069\u200E\u200F\u061C]/g;

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

/** The visible mark of one control character: "⟨RLO⟩". */
export function controlMark(control: string): string {
  return `⟨${BIDI_CONTROLS.get(control)?.mark ?? "?"}⟩`;
}

/** Markup for part of a name: escaped, each control a visible mark with its name as a tooltip. */
export function nameParts(text: string): string {
  return text.replace(/[&<>"']|[\u202A-\u202E\u2066-\u2069\u200E\u200F\u061C]/g, (c) => {
    const escaped = ESCAPES[c];
    if (escaped !== undefined) return escaped;
    return `<span class="bidi" title="${BIDI_CONTROLS.get(c)?.title ?? ""}">${controlMark(c)}</span>`;
  });
}

/** Markup for a whole name: isolated, its controls shown. */
export function nameHtml(text: string): string {
  return `<bdi>${nameParts(text)}</bdi>`;
}

// Below U+0590 every character is left-to-right or neutral: such a name
// cannot reorder the text around it, and plain text keeps it as it is.
const BEYOND_LEFT_TO_RIGHT = /[^\u0000-\u058F]/;

/**
 * A name inside plain text (a dialog's question, a tooltip), its controls
 * shown as marks; a name holding any character from the right-to-left
 * scripts on stands between a first strong isolate and its pop. Still to be
 * escaped where it goes into markup.
 */
export function nameText(text: string): string {
  const shown = text.replace(CONTROL, controlMark);
  return BEYOND_LEFT_TO_RIGHT.test(text) ? `\u2068${shown}\u2069` : shown;
}
