// The modal dialog that asks for a name or a confirmation. While it is open
// its own key listener runs before every other and all other bindings are
// off; Tab and Shift+Tab go round its input and buttons and never leave it;
// the backdrop ignores clicks and keeps the focus where it is.

import { escapeHtml } from "../escape";
import { nameSelection } from "../placement";
import { el, show } from "./dom";

let open = false;

export function dialogOpen(): boolean {
  return open;
}

/**
 * Shows the dialog; resolves with the input's text as typed, "ok" for a
 * dialog without input, or null when cancelled.
 */
export function ask(title: string, text: string, initial: string | null, confirm: string, danger = false): Promise<string | null> {
  const modal = el("modal");
  const dlg = el("dlg");
  dlg.innerHTML =
    `<h2>${escapeHtml(title)}</h2>` +
    (text ? `<p>${escapeHtml(text)}</p>` : "") +
    (initial !== null ? '<input id="dlgIn" spellcheck="false" autocomplete="off">' : "") +
    '<div class="btns"><button id="dlgNo" class="btn">Cancel</button>' +
    `<button id="dlgOk" class="btn pri${danger ? " danger" : ""}">${escapeHtml(confirm)}</button></div>`;
  const input = dlg.querySelector<HTMLInputElement>("#dlgIn");
  open = true;
  show(modal, true);

  return new Promise((resolve) => {
    const finish = (answer: string | null) => {
      window.removeEventListener("keydown", onKey, true);
      modal.removeEventListener("mousedown", keepFocus);
      open = false;
      show(modal, false);
      dlg.innerHTML = "";
      resolve(answer);
    };
    const accept = () => finish(input ? input.value : "ok");
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Tab") {
        e.preventDefault();
        e.stopImmediatePropagation();
        cycleFocus(dlg, e.shiftKey ? -1 : 1);
        return;
      }
      if (e.key !== "Escape" && e.key !== "Enter") return;
      e.stopImmediatePropagation();
      if (e.key === "Enter") {
        e.preventDefault();
        accept();
      } else finish(null);
    };
    const keepFocus = (e: MouseEvent) => {
      if (e.target === modal) e.preventDefault();
    };
    window.addEventListener("keydown", onKey, true);
    modal.addEventListener("mousedown", keepFocus);
    dlg.querySelector("#dlgNo")!.addEventListener("click", () => finish(null));
    dlg.querySelector("#dlgOk")!.addEventListener("click", accept);
    if (input) {
      input.value = initial ?? "";
      input.focus();
      const [start, end] = nameSelection(input.value);
      input.setSelectionRange(start, end);
    } else {
      dlg.querySelector<HTMLElement>("#dlgOk")!.focus();
    }
  });
}

/** Moves the focus to the next (or previous) of the dialog's controls, round and round. */
function cycleFocus(dlg: HTMLElement, step: 1 | -1): void {
  const controls = [...dlg.querySelectorAll<HTMLElement>("input, button")];
  const at = controls.indexOf(document.activeElement as HTMLElement);
  const next = at < 0 ? 0 : (at + step + controls.length) % controls.length;
  controls[next].focus();
}
