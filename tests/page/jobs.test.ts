import { describe, expect, it } from "vitest";
import {
  doneSentence,
  jobFraction,
  jobLine,
  newJobId,
  pastedSentence,
  refillShown,
  UNDO_DEPTH,
  UndoStack,
  undoneSentence,
  type JobInfo,
  type UndoStep,
} from "../../page/src/jobs";

const job = (over: Partial<JobInfo>): JobInfo => ({
  id: "j",
  kind: "copy",
  dest: "/d",
  state: "running",
  itemsDone: 0,
  itemsTotal: 0,
  bytesDone: 0,
  bytesTotal: 0,
  current: "",
  message: "",
  undoable: false,
  done: [],
  ...over,
});

describe("a running job's line", () => {
  it.each([
    [job({ itemsDone: 1204, itemsTotal: 30000 }), "Copying 1,204 of 30,000 items"],
    [job({ kind: "move", itemsDone: 1, itemsTotal: 2, bytesDone: 512, bytesTotal: 2048, current: "a.txt" }), "Moving 1 of 2 items · 512 B of 2.0 KB · a.txt"],
    [job({ kind: "trash", itemsDone: 3, itemsTotal: 10, current: "x\ny" }), "Moving to the trash 3 of 10 items · x\ny"],
  ])("%#", (j, text) => expect(jobLine(j)).toBe(text));
});

describe("the bar's fill", () => {
  it.each([
    [job({ bytesDone: 50, bytesTotal: 200, itemsDone: 9, itemsTotal: 10 }), 0.25],
    [job({ itemsDone: 1, itemsTotal: 4 }), 0.25],
    [job({}), 0],
    [job({ bytesDone: 300, bytesTotal: 200 }), 1],
  ])("%#", (j, fraction) => expect(jobFraction(j)).toBe(fraction));
});

it("job ids never repeat", () => {
  expect(newJobId(5)).not.toBe(newJobId(5));
});

describe("the paste's sentence", () => {
  it.each([
    [false, [{ source: "/a/report.pdf", target: "/b/report (2).pdf" }], "Pasted as 'report (2).pdf'"],
    [false, [{ source: "/a/x", target: "/b/x" }], "Copied 1 item(s)"],
    [true, [{ source: "/a/x", target: "/b/x" }, { source: "/a/y", target: "/b/y (2)" }], "Moved 2 item(s); pasted as 'y (2)'"],
    [false, [{ source: "/a/x", target: "/b/x (2)" }, { source: "/a/y", target: "/b/y (2)" }], "Copied 2 item(s); 2 under new names"],
    [false, [{ source: "C:\\a\\x.txt", target: "D:\\x (2).txt" }], "Pasted as 'x (2).txt'"],
  ])("%#", (cut, pairs, text) => expect(pastedSentence(cut, pairs)).toBe(text));
});

describe("the undo steps' sentences", () => {
  it.each<[UndoStep, string, string]>([
    [{ kind: "job", id: "1", what: "trash", count: 2 }, "Moved 2 item(s) to the trash", "Restored 2 item(s) from the trash"],
    [{ kind: "job", id: "1", what: "move", count: 1 }, "Moved 1 item(s)", "Moved 1 item(s) back"],
    [{ kind: "rename", path: "/a/new.txt", oldName: "old.txt" }, "Renamed to 'new.txt'", "Renamed back to 'old.txt'"],
    [{ kind: "folder", path: "/a/New folder" }, "Created 'New folder'", "Removed 'New folder'"],
  ])("%#", (step, done, undone) => {
    expect(doneSentence(step)).toBe(done);
    expect(undoneSentence(step)).toBe(undone);
  });
});

describe("the undo stack", () => {
  it("gives back the last step first and forgets the oldest beyond its depth", () => {
    const stack = new UndoStack();
    for (let i = 0; i < UNDO_DEPTH + 3; i++) stack.push({ kind: "folder", path: `/f${i}` });
    expect(stack.size).toBe(UNDO_DEPTH);
    expect(stack.pop()).toEqual({ kind: "folder", path: `/f${UNDO_DEPTH + 2}` });
    let last: UndoStep | undefined;
    while (stack.size > 0) last = stack.pop();
    expect(last).toEqual({ kind: "folder", path: "/f3" });
    expect(stack.pop()).toBeUndefined();
  });
});

describe("listing the shown folder again while a job fills it", () => {
  it.each([
    [[job({ dest: "/d" })], "/d", 0, 1000, true],
    [[job({ dest: "/d" })], "/d", 500, 1000, false],
    [[job({ dest: "/other" })], "/d", 0, 5000, false],
    [[job({ dest: "/d", state: "done" })], "/d", 0, 5000, false],
    [[job({ dest: "", kind: "trash" })], "", 0, 5000, false],
  ])("%#", (jobs, shown, last, now, again) => expect(refillShown(jobs, shown, last, now)).toBe(again));
});
