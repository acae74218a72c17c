// Drag and drop between the rows of a local folder: a drag carries the
// selected paths as "text/quarn"; a drop on a folder row moves them into it
// (copies them while Ctrl is held), anywhere else into the current folder.

import { transfer } from "../commands";
import { selectRow } from "../folder";
import { dropPaths, DRAG_TYPE } from "../dropping";
import { reload } from "../nav";
import { notice } from "../notice";
import { state, tab } from "../state";
import type { View } from "../views";
import { el } from "./dom";
import { rowAt } from "./listmouse";
import { nameText } from "../names";

async function drop(e: DragEvent): Promise<void> {
  const data = e.dataTransfer?.getData(DRAG_TYPE) ?? "";
  const loc = tab().loc;
  if (data === "" || loc.kind !== "local") return;
  const under = rowAt(e.target)?.entry;
  const dest = under?.is_dir ? under.path : loc.path;
  const paths = dropPaths(data, dest);
  if (paths.length === 0) return;
  const copy = e.ctrlKey || e.metaKey;
  const done = await transfer(paths, dest, !copy);
  if (typeof done !== "number" || done === 0) return;
  notice(`${copy ? "Copied" : "Moved"} ${done} item(s) to ${nameText(state.paths.baseName(dest))}`);
  await reload();
}

export const dragDropView: View = {
  wire() {
    const list = el("list");
    list.addEventListener("dragstart", (e) => {
      const hit = rowAt(e.target);
      if (!hit || !e.dataTransfer || tab().loc.kind === "ssh") return;
      if (!tab().sel.has(hit.entry.path)) selectRow(hit.index, "set");
      // A Set keeps the order in which the paths entered the selection.
      e.dataTransfer.setData(DRAG_TYPE, JSON.stringify([...tab().sel]));
      e.dataTransfer.effectAllowed = "copyMove";
    });
    list.addEventListener("dragover", (e) => {
      if (!e.dataTransfer?.types.includes(DRAG_TYPE)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = e.ctrlKey || e.metaKey ? "copy" : "move";
    });
    list.addEventListener("drop", (e) => {
      e.preventDefault();
      void drop(e);
    });
  },
};
