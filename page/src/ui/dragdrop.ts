// Drag and drop, between the rows of a local folder and with other
// programs. A drag carries the selected paths as "text/quarn" for the
// window itself, and as a URI list and plain paths for other programs. A
// drop from the window moves the paths (copies them while Ctrl is held); a
// drop of files from another program copies them (moves them while Shift
// is held). A folder row under the pointer receives the drop, anywhere else
// the folder shown; either is marked while something is held over it.

import { pasteDropped, transfer } from "../commands";
import { selectRow } from "../folder";
import { dropPaths, DRAG_TYPE } from "../dropping";
import { reload } from "../nav";
import { notice } from "../notice";
import type { JobInfo } from "../jobs";
import { asJob, remember } from "./jobs";
import { invalidate, SELECTION_PARTS } from "../redraw";
import { state, tab } from "../state";
import { droppedPaths, uriList } from "../uris";
import type { View } from "../views";
import { el } from "./dom";
import { rowAt } from "./listmouse";
import { nameText } from "../names";

const URI_LIST = "text/uri-list";

/** A drag from the window itself, or files from another program. */
function dragKind(data: DataTransfer | null): "own" | "files" | null {
  if (!data) return null;
  if (data.types.includes(DRAG_TYPE)) return "own";
  if (data.types.includes(URI_LIST) || data.types.includes("Files")) return "files";
  return null;
}

let marked: Element | null = null;

function mark(target: Element | null): void {
  if (marked === target) return;
  marked?.classList.remove("drop");
  marked = target;
  marked?.classList.add("drop");
}

/** Where a drop at `target` lands: the folder row under it, else the folder shown. */
function destination(target: EventTarget | null): { path: string; row: Element | null } | null {
  const loc = tab().loc;
  if (loc.kind !== "local") return null;
  const under = rowAt(target);
  if (under?.entry.is_dir) return { path: under.entry.path, row: (target as Element).closest(".row") };
  return { path: loc.path, row: null };
}

async function drop(e: DragEvent): Promise<void> {
  const kind = dragKind(e.dataTransfer);
  const dest = destination(e.target);
  if (!kind || !dest || !e.dataTransfer) return;
  let paths: string[] = [];
  let move: boolean;
  let done: number | undefined;
  let job: JobInfo | undefined;
  if (kind === "own") {
    paths = dropPaths(e.dataTransfer.getData(DRAG_TYPE), dest.path);
    move = !(e.ctrlKey || e.metaKey);
  } else {
    move = e.shiftKey;
    const list = e.dataTransfer.getData(URI_LIST);
    if (list === "") {
      // The web view gives no addresses with a drop of files; the window host kept them.
      const dropped = await asJob((id) => pasteDropped(dest.path, move, id));
      if ("value" in dropped.result) done = dropped.result.value.done;
      job = dropped.job;
    } else {
      const dropped = droppedPaths(list);
      if ("refused" in dropped) {
        notice(dropped.refused, true);
        return;
      }
      paths = dropped.paths.filter((p) => p !== dest.path);
    }
  }
  if (done === undefined && paths.length > 0) {
    const moved = await asJob((id) => transfer(paths, dest.path, move, id));
    done = moved.result;
    job = moved.job;
  }
  if (typeof done !== "number" || done === 0) return;
  const sentence = `${move ? "Moved" : "Copied"} ${done} item(s) to ${nameText(state.paths.baseName(dest.path))}`;
  if (move && job?.undoable) remember({ kind: "job", id: job.id, what: "move", count: job.done.length }, sentence);
  else notice(sentence);
  if (move) {
    // What moved is no longer in this folder: it leaves the selection.
    const gone = new Set(paths);
    tab().sel = new Set([...tab().sel].filter((p) => !gone.has(p)));
    invalidate(...SELECTION_PARTS);
  }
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
      const paths = [...tab().sel];
      e.dataTransfer.setData(DRAG_TYPE, JSON.stringify(paths));
      e.dataTransfer.setData(URI_LIST, uriList(paths));
      e.dataTransfer.setData("text/plain", paths.join("\n"));
      e.dataTransfer.effectAllowed = "copyMove";
    });
    list.addEventListener("dragover", (e) => {
      const kind = dragKind(e.dataTransfer);
      const dest = kind ? destination(e.target) : null;
      if (!kind || !dest || !e.dataTransfer) {
        mark(null);
        return;
      }
      e.preventDefault();
      const copy = kind === "own" ? e.ctrlKey || e.metaKey : !e.shiftKey;
      e.dataTransfer.dropEffect = copy ? "copy" : "move";
      mark(dest.row ?? list);
    });
    list.addEventListener("dragleave", (e) => {
      if (!list.contains(e.relatedTarget as Node | null)) mark(null);
    });
    list.addEventListener("dragend", () => mark(null));
    list.addEventListener("drop", (e) => {
      e.preventDefault();
      mark(null);
      void drop(e);
    });
  },
};
