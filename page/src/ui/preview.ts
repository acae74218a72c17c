// The preview pane: drawn from the selection at every draw, which takes a new
// preview generation; a text reply is shown only while its generation is
// still the current one, so a quick change of selection never shows the text
// of an entry that is no longer selected. Every button runs the action its
// data attributes carry through perform().

import "../preview.css";
import { fileUrl } from "../bridge";
import * as commands from "../commands";
import { escapeHtml } from "../escape";
import { formatSize } from "../formats";
import { locationLabel } from "../location";
import { performCall } from "../perform";
import { BINARY_TEXT, buttonCall, contentOf, entryMarkup, locationMarkup, README_CANDIDATES, README_CHARS, textMarkup } from "../preview";
import { invalidate } from "../redraw";
import { selectedEntries, state, tab } from "../state";
import type { View } from "../views";
import { el } from "./dom";

let generation = 0;

// The pane is not shown in a narrow window; it then asks the core for nothing.
const narrow = typeof matchMedia === "function" ? matchMedia("(max-width: 1049.98px)") : null;

function drawPreview(): void {
  const gen = ++generation;
  const pane = el("preview");
  const loc = tab().loc;
  const selected = selectedEntries();
  if (selected.length !== 1) {
    const members = loc.kind === "workspace" ? (state.settings.workspaces.get(loc.name)?.length ?? 0) : 0;
    pane.innerHTML = locationMarkup(loc, locationLabel(loc, state.paths), selected.length, {
      openers: state.openers,
      members,
      platform: state.platform,
    });
    return;
  }
  const [entry] = selected;
  const ctx = { openers: state.openers, paths: state.paths, platform: state.platform, nowMs: Date.now() };
  pane.innerHTML = entryMarkup(entry, state.info.get(entry.path), loc, ctx) + '<div class="pvbody"></div>';
  if (loc.kind === "ssh" || narrow?.matches) return;
  const body = pane.querySelector<HTMLElement>(".pvbody")!;
  const content = contentOf(entry);
  if (content === "image") body.innerHTML = `<img class="pvimg" alt="" src="${escapeHtml(fileUrl(entry.path))}">`;
  else if (content === "text") void showText(entry.path, gen, body);
  else if (content === "readme") void showReadme(entry.path, gen, body);
}

async function showText(path: string, gen: number, body: HTMLElement): Promise<void> {
  const reply = await commands.previewText(path);
  if (gen !== generation || !reply) return;
  body.innerHTML = typeof reply.text === "string" ? textMarkup(reply.text) : `<p class="pvnote">${escapeHtml(BINARY_TEXT)}</p>`;
}

/** The README candidates one after another; their failures are not worth a notice. */
async function showReadme(folder: string, gen: number, body: HTMLElement): Promise<void> {
  for (const name of README_CANDIDATES) {
    const reply = await commands.previewText(state.paths.join(folder, name), "silent");
    if (gen !== generation) return;
    if (reply && typeof reply.text === "string" && reply.text !== "") {
      body.innerHTML = textMarkup(Array.from(reply.text).slice(0, README_CHARS).join(""), name);
      return;
    }
  }
}

/** Writes the folder's size into its size button, each time again. */
async function calculateSize(path: string | undefined): Promise<void> {
  const buttons = [...el("preview").querySelectorAll<HTMLElement>("[data-size]")];
  const button = path === undefined ? buttons[0] : buttons.find((b) => b.dataset.size === path);
  if (!button) return;
  button.textContent = "Calculating…";
  const total = await commands.folderSize(button.dataset.size!);
  button.textContent = typeof total === "number" ? formatSize(total) : "Failed";
}

function onClick(e: MouseEvent): void {
  const button = (e.target as Element).closest<HTMLElement>("button");
  const call = button ? buttonCall(button.dataset) : null;
  if (call) performCall(call);
}

export const previewView: View = {
  draws: { preview: drawPreview },
  wire() {
    el("preview").addEventListener("click", onClick);
    // Back to a wide window: the pane shows again, with its content.
    narrow?.addEventListener("change", () => {
      if (!narrow.matches) invalidate("preview");
    });
  },
  actions: {
    calculateSize: ({ path }) => void calculateSize(path),
  },
};
