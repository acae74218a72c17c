// The notice line: draws the notice that notice.ts keeps.

import { shownNotice } from "../notice";
import type { View } from "../views";
import { el } from "./dom";

function drawNotice(): void {
  const toast = el("toast");
  const { text, error, visible } = shownNotice();
  toast.textContent = text;
  toast.className = "toast" + (error ? " err" : "") + (visible ? "" : " hidden");
}

export const noticeView: View = { draws: { notice: drawNotice } };
