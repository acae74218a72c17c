// Long file operations as the page follows them: the texts of a running
// job's line, the sentence of one that ended, and the undo stack of what the
// user did last (a trash or a move by its job, a rename, a new folder).
// Pure: the view polls the core and draws; this decides the words.

import { formatSize } from "./formats";

/** One job as jobs:list answers it. */
export interface JobInfo {
  id: string;
  kind: "copy" | "move" | "trash";
  dest: string;
  state: "running" | "done" | "cancelled" | "failed";
  itemsDone: number;
  itemsTotal: number;
  bytesDone: number;
  bytesTotal: number;
  current: string;
  message: string;
  undoable: boolean;
  done: { source: string; target: string }[];
}

const grouped = (n: number) => n.toLocaleString("en-US");

const DOING = { copy: "Copying", move: "Moving", trash: "Moving to the trash" } as const;

/** "Copying 1,204 of 30,000 items · 12 MB of 40 MB · report.pdf" */
export function jobLine(job: JobInfo): string {
  let text = `${DOING[job.kind]} ${grouped(job.itemsDone)} of ${grouped(job.itemsTotal)} items`;
  if (job.bytesTotal > 0) text += ` · ${formatSize(job.bytesDone)} of ${formatSize(job.bytesTotal)}`;
  if (job.current) text += ` · ${job.current}`;
  return text;
}

/** The bar's fill from 0 to 1: bytes where there are any, else items. */
export function jobFraction(job: JobInfo): number {
  const [done, total] = job.bytesTotal > 0 ? [job.bytesDone, job.bytesTotal] : [job.itemsDone, job.itemsTotal];
  if (total <= 0) return 0;
  return Math.min(1, Math.max(0, done / total));
}

/** A new job id, unique within this page. */
let counter = 0;
export function newJobId(now = Date.now()): string {
  counter += 1;
  return `job-${now.toString(36)}-${counter}`;
}

/** The last path part, either separator. */
const baseName = (path: string) => path.replace(/[\\/]+$/, "").split(/[\\/]/).pop() ?? path;

/**
 * The notice after a paste: the count, or where one item had to take a free
 * name, that name ("Pasted as 'report (2).pdf'").
 */
export function pastedSentence(cut: boolean, pairs: readonly { source: string; target: string }[]): string {
  const renamed = pairs.filter((p) => baseName(p.source) !== baseName(p.target));
  if (pairs.length === 1 && renamed.length === 1) return `Pasted as '${baseName(renamed[0].target)}'`;
  let text = `${cut ? "Moved" : "Copied"} ${pairs.length} item(s)`;
  if (renamed.length === 1) text += `; pasted as '${baseName(renamed[0].target)}'`;
  else if (renamed.length > 1) text += `; ${renamed.length} under new names`;
  return text;
}

/** What Undo puts back. */
export type UndoStep =
  | { kind: "job"; id: string; what: "trash" | "move"; count: number }
  | { kind: "rename"; path: string; oldName: string }
  | { kind: "folder"; path: string };

/** The sentence of the notice that offers the step. */
export function doneSentence(step: UndoStep): string {
  switch (step.kind) {
    case "job":
      return step.what === "trash" ? `Moved ${step.count} item(s) to the trash` : `Moved ${step.count} item(s)`;
    case "rename":
      return `Renamed to '${baseName(step.path)}'`;
    case "folder":
      return `Created '${baseName(step.path)}'`;
  }
}

/** The sentence once the step was undone. */
export function undoneSentence(step: UndoStep): string {
  switch (step.kind) {
    case "job":
      return step.what === "trash" ? `Restored ${step.count} item(s) from the trash` : `Moved ${step.count} item(s) back`;
    case "rename":
      return `Renamed back to '${step.oldName}'`;
    case "folder":
      return `Removed '${baseName(step.path)}'`;
  }
}

/** The most steps kept; older ones are forgotten. */
export const UNDO_DEPTH = 20;

/** Last in, first out, never longer than UNDO_DEPTH. */
export class UndoStack {
  private steps: UndoStep[] = [];
  push(step: UndoStep): void {
    this.steps.push(step);
    if (this.steps.length > UNDO_DEPTH) this.steps.shift();
  }
  pop(): UndoStep | undefined {
    return this.steps.pop();
  }
  peek(): UndoStep | undefined {
    return this.steps[this.steps.length - 1];
  }
  get size(): number {
    return this.steps.length;
  }
}

/**
 * Whether a poll should list the shown folder again: a running job fills
 * it, and the last listing is at least `gapMs` old.
 */
export function refillShown(jobs: readonly JobInfo[], shown: string, lastListedMs: number, nowMs: number, gapMs = 1000): boolean {
  const filling = jobs.some((j) => j.state === "running" && j.kind !== "trash" && j.dest === shown);
  return filling && nowMs - lastListedMs >= gapMs;
}
