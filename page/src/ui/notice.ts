// The notice line: draws the notice that notice.ts keeps, with its button
// (an action run through perform()) when it has one.

import { shownNotice } from "../notice";
import { perform } from "../perform";
import type { View } from "../views";
import { el } from "./dom";

function drawNotice(): void {
  const toast = el("toast");
  const { text, error, visible, button } = shownNotice();
  toast.textContent = text;
  if (button && visible) {
    const b = document.createElement("button");
    b.className = "toast-btn";
    b.textContent = button.label;
    b.dataset.action = button.action;
    toast.append(" ", b);
  }
  toast.className = "toast" + (error ? " err" : "") + (visible ? "" : " hidden");
}

export const noticeView: View = {
  draws: { notice: drawNotice },
  wire() {
    el("toast").addEventListener("click", (e) => {
      const action = (e.target as HTMLElement).closest<HTMLElement>(".toast-btn")?.dataset.action;
      if (action) perform(action as Parameters<typeof perform>[0]);
    });
  },
};
