// The attention banners between the view bar and the list, in both views.
// "Show" selects the project's folder alone and brings its row into view.

import { labelOf } from "../actions";
import { attentionBanners, bannerMarkup } from "../banners";
import { perform } from "../perform";
import { invalidateAll } from "../redraw";
import { state, tab } from "../state";
import { isEntryRow } from "../types";
import type { View } from "../views";
import { el } from "./dom";
import { scrollIntoView } from "./rows";

function drawBanners(): void {
  // Remote folders carry no project information: no banners there.
  const banners = tab().loc.kind === "ssh" ? [] : attentionBanners([...state.info.values()], state.paths.baseName);
  const show = labelOf("showAttention", state.platform);
  el("attn").innerHTML = banners.map((b) => bannerMarkup(b, show)).join("");
}

function showFolder(path: string): void {
  const t = tab();
  t.sel = new Set([path]);
  invalidateAll();
  if (t.view !== "files") return;
  const index = state.rows.findIndex((r) => isEntryRow(r) && r.entry.path === path);
  if (index >= 0) scrollIntoView(index);
}

export const bannersView: View = {
  draws: { banners: drawBanners },
  wire() {
    el("attn").addEventListener("click", (e) => {
      const button = (e.target as Element).closest<HTMLElement>("[data-show]");
      if (button) perform("showAttention", { path: button.dataset.show! });
    });
  },
  actions: {
    showAttention({ path }) {
      if (path !== undefined) showFolder(path);
    },
  },
};
