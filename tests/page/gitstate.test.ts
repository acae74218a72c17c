import { describe, expect, it } from "vitest";
import { GIT_LETTERS, inTurn, letterMarkup, progressText, resultLine, statesByPath } from "../../page/src/gitstate";
import type { Entry, SyncResult } from "../../page/src/types";

const entry = (name: string, path = `/r/${name}`): Entry => ({
  name,
  path,
  is_dir: false,
  size: 0,
  modified: 0,
  created: 0,
  ext: "",
  hidden: false,
  project: null,
});

describe("the letters of a shown folder", () => {
  it("lays git_status's names over the listed entries' paths", () => {
    const entries = [entry("a.txt"), entry("src"), entry("clean.txt"), entry("two\nlines")];
    const got = statesByPath(entries, {
      repo: true,
      entries: [
        { name: "a.txt", letter: "M" },
        { name: "src", letter: "•" },
        { name: "two\nlines", letter: "U" },
        { name: "gone.txt", letter: "D" },
        { name: "clean.txt", letter: "?" },
      ],
      stopped: null,
    });
    expect([...got]).toEqual([
      ["/r/a.txt", "M"],
      ["/r/src", "•"],
      ["/r/two\nlines", "U"],
    ]);
  });

  it.each([
    ["no reply", undefined],
    ["not a repository", { repo: false, entries: [{ name: "a.txt", letter: "M" }], stopped: null }],
    ["stopped", { repo: true, entries: [], stopped: "More than 10,000 changed files here; the files show no git state." }],
  ])("gives none for %s", (_, status) => {
    expect(statesByPath([entry("a.txt")], status).size).toBe(0);
  });

  it.each(Object.entries(GIT_LETTERS))("marks %s with its class and tooltip", (letter, { title, cls }) => {
    expect(letterMarkup(letter)).toBe(`<span class="gs ${cls}" title="${title}">${letter}</span>`);
  });

  it.each([undefined, "", "<b>", "MM"])("draws nothing for %j", (letter) => {
    expect(letterMarkup(letter)).toBe("");
  });
});

describe("the results of a fetch or pull", () => {
  const result = (outcome: SyncResult["outcome"], reason: string | null = null): SyncResult => ({ path: "/w/app", outcome, reason });
  it.each<[SyncResult, string, string]>([
    [result("fetched"), "app: fetched", "ok"],
    [result("pulled"), "app: pulled (fast-forward)", "ok"],
    [result("up to date"), "app: up to date", "ok"],
    [result("skipped", "uncommitted changes"), "app: skipped, uncommitted changes", "skip"],
    [result("failed", "Could not resolve host: example.invalid"), "app: failed, Could not resolve host: example.invalid", "bad"],
    [result("failed"), "app: failed, no reason given", "bad"],
  ])("words %j", (r, text, cls) => {
    expect(resultLine(r, "app")).toEqual({ text, cls });
  });

  it.each([
    [false, 0, 3, "Fetching 0 of 3…"],
    [true, 2, 3, "Pulling 2 of 3…"],
    [false, 3, 3, "Fetched 3 repositories"],
    [true, 1, 1, "Pulled 1 repository"],
  ])("heads the panel (pull %s, %i of %i)", (pull, done, total, text) => {
    expect(progressText(pull, done, total)).toBe(text);
  });

  it("runs at most the limit at once, hears each result as it comes and answers in item order", async () => {
    let running = 0;
    let most = 0;
    const heard: number[] = [];
    const work = async (n: number) => {
      running++;
      most = Math.max(most, running);
      await new Promise((done) => setTimeout(done, (10 - n) * 2));
      running--;
      return n * 10;
    };
    const items = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9];
    const results = await inTurn(items, 4, work, (r) => heard.push(r));
    expect(results).toEqual(items.map((n) => n * 10));
    expect(most).toBe(4);
    expect([...heard].sort((a, b) => a - b)).toEqual(results);
    expect(heard).not.toEqual(results); // the later items, quicker, finish first
  });

  it("does nothing for no items", async () => {
    const heard: number[] = [];
    expect(await inTurn([], 4, async () => 1, (r) => heard.push(r))).toEqual([]);
    expect(heard).toEqual([]);
  });
});
