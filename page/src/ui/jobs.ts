// The running jobs under the list: a line per job with its counts, a bar and
// a Cancel button, drawn from jobs:list, which this view polls while a job
// it started runs (every host answers a poll; no event is needed). The undo
// stack lives here too: the flows remember what they did, and Undo (the
// notice's button, Ctrl+Z, the palette) puts back the last of it.

import * as commands from "../commands";
import { doneSentence, jobFraction, jobLine, newJobId, refillShown, UndoStack, undoneSentence } from "../jobs";
import type { JobInfo, UndoStep } from "../jobs";
import { reload } from "../nav";
import { notice } from "../notice";
import { escapeHtml } from "../escape";
import { tab } from "../state";
import type { View } from "../views";
import { el } from "./dom";

const POLL_MS = 200;

const watched = new Set<string>();
let shown: JobInfo[] = [];
let timer: ReturnType<typeof setInterval> | undefined;
let lastListed = 0;
const undoStack = new UndoStack();

function draw(): void {
  const box = el("jobs");
  const running = shown.filter((j) => j.state === "running" && watched.has(j.id));
  box.classList.toggle("hidden", running.length === 0);
  box.innerHTML = running
    .map(
      (j) =>
        `<div class="job" data-job="${escapeHtml(j.id)}"><span class="job-text">${escapeHtml(jobLine(j))}</span>` +
        `<progress max="1" value="${jobFraction(j)}"></progress>` +
        `<button class="job-cancel" data-job="${escapeHtml(j.id)}">Cancel</button></div>`,
    )
    .join("");
}

async function poll(): Promise<void> {
  let listed: JobInfo[];
  try {
    listed = (await commands.jobsList()).jobs;
  } catch {
    return;
  }
  shown = listed;
  draw();
  const loc = tab().loc;
  const now = Date.now();
  if (loc.kind === "local" && refillShown(listed.filter((j) => watched.has(j.id)), loc.path, lastListed, now)) {
    lastListed = now;
    void reload();
  }
}

/** Follows the job `id` until `work` ends; the job's last state (its pairs done) after it. */
export async function asJob<T>(work: (id: string) => Promise<T>): Promise<{ result: T; job?: JobInfo }> {
  const id = newJobId();
  watched.add(id);
  lastListed = Date.now();
  timer ??= setInterval(() => void poll(), POLL_MS);
  try {
    const result = await work(id);
    let job: JobInfo | undefined;
    try {
      job = (await commands.jobsList()).jobs.find((j) => j.id === id);
    } catch {
      job = undefined;
    }
    return { result, job };
  } finally {
    watched.delete(id);
    if (watched.size === 0 && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
    shown = shown.filter((j) => j.id !== id);
    draw();
  }
}

/** Keeps the step for Undo and says what was done, with the Undo button. */
export function remember(step: UndoStep, sentence = doneSentence(step)): void {
  undoStack.push(step);
  notice(sentence, false, { label: "Undo", action: "undo" });
}

async function undo(): Promise<void> {
  const step = undoStack.pop();
  if (!step) {
    notice("Nothing to undo");
    return;
  }
  try {
    if (step.kind === "job") await commands.undoJob(step.id);
    else if (step.kind === "folder") await commands.removeNewFolder(step.path);
    else {
      const renamed = await commands.renamePath(step.path, step.oldName);
      if (typeof renamed !== "string") return;
    }
    notice(undoneSentence(step));
  } catch (sentence) {
    notice(String(sentence), true);
  }
  await reload();
}

export const jobsView: View = {
  actions: {
    undo: () => void undo(),
  },
  wire() {
    el("jobs").addEventListener("click", (e) => {
      const id = (e.target as HTMLElement).closest<HTMLElement>(".job-cancel")?.dataset.job;
      if (id) void commands.cancelJob(id).catch(() => undefined);
    });
  },
};
