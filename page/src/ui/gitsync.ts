// The sync panel: the progress of a fetch or pull of projects and one
// result line per repository, in a corner of the window until closed.

import { escapeHtml } from "../escape";
import { closeSyncPanel, syncPanel } from "../gitsync";
import { progressText } from "../gitstate";
import type { View } from "../views";

function panel(): HTMLElement {
  let box = document.getElementById("sync");
  if (!box) {
    box = document.createElement("div");
    box.id = "sync";
    box.setAttribute("role", "status");
    box.hidden = true;
    document.body.append(box);
    box.addEventListener("click", (e) => {
      if ((e.target as Element).closest(".sx")) closeSyncPanel();
    });
  }
  return box;
}

function drawSync(): void {
  const box = panel();
  const run = syncPanel.run;
  box.hidden = run === null;
  if (!run) {
    box.innerHTML = "";
    return;
  }
  const lines = run.lines.map((l) => `<li class="${l.cls}">${escapeHtml(l.text)}</li>`).join("");
  box.innerHTML =
    `<div class="sh"><span class="st">${escapeHtml(progressText(run.pull, run.done, run.total))}</span>` +
    `<button class="sx" title="Close" aria-label="Close">×</button></div><ul>${lines}</ul>`;
}

export const syncView: View = { draws: { sync: drawSync } };
