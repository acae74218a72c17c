import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { Pacer, repositoryOf, watchList } from "../../page/src/live";
import { posixPaths, windowsPaths } from "../../page/src/paths";

describe("the folders the host watches", () => {
  it.each([
    {
      what: "local tabs and listed repositories, sorted, each once",
      locations: [
        { kind: "local" as const, path: "/home/u/b" },
        { kind: "local" as const, path: "/home/u/a" },
        { kind: "local" as const, path: "/home/u/b" },
      ],
      repositories: ["/home/u/b/repo"],
      paths: posixPaths,
      want: ["/home/u/a", "/home/u/b", "/home/u/b/repo/.git"],
    },
    {
      what: "never a remote folder, a workspace or the home placeholder",
      locations: [
        { kind: "ssh" as const, host: "h", path: "/srv" },
        { kind: "workspace" as const, name: "w" },
        { kind: "local" as const, path: "" },
      ],
      repositories: [],
      paths: posixPaths,
      want: [],
    },
    {
      what: "a Windows repository's .git with its own separator",
      locations: [{ kind: "local" as const, path: "C:\\src" }],
      repositories: ["C:\\src\\app"],
      paths: windowsPaths,
      want: ["C:\\src", "C:\\src\\app\\.git"],
    },
  ])("$what", ({ locations, repositories, paths, want }) => {
    expect(watchList(locations, repositories, paths)).toEqual(want);
  });

  it.each([
    ["/home/u/repo/.git", "/home/u/repo"],
    ["/home/u/repo", null],
    ["/home/u/.github", null],
    ["/home/u/.git/x", null],
  ])("a report of %s is about the repository %s", (path, want) => {
    expect(repositoryOf(path, posixPaths)).toBe(want);
  });
});

describe("pacing the reports", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("runs once a gap after the first of many asks", async () => {
    const run = vi.fn(async () => {});
    const pacer = new Pacer(200, run);
    for (let i = 0; i < 10000; i++) pacer.ask();
    await vi.advanceTimersByTimeAsync(199);
    expect(run).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(run).toHaveBeenCalledTimes(1);
  });

  it("keeps running every gap while asks keep coming, the last run after the last ask", async () => {
    const start = Date.now();
    const runs: number[] = [];
    const pacer = new Pacer(200, async () => void runs.push(Date.now() - start));
    for (let t = 0; t < 1000; t += 10) {
      pacer.ask();
      await vi.advanceTimersByTimeAsync(10);
    }
    const lastAsk = 990;
    await vi.advanceTimersByTimeAsync(1000);
    expect(runs).toEqual([200, 400, 600, 800, 1000]);
    expect(runs[runs.length - 1]).toBeGreaterThanOrEqual(lastAsk);
  });

  it("never runs twice at once: an ask during a run brings one more run after it", async () => {
    let finish: () => void = () => {};
    let running = 0;
    let most = 0;
    const run = vi.fn(
      () =>
        new Promise<void>((resolve) => {
          running++;
          most = Math.max(most, running);
          finish = () => {
            running--;
            resolve();
          };
        }),
    );
    const pacer = new Pacer(100, run);
    pacer.ask();
    await vi.advanceTimersByTimeAsync(100);
    expect(run).toHaveBeenCalledTimes(1);
    pacer.ask();
    pacer.ask();
    await vi.advanceTimersByTimeAsync(500);
    expect(run).toHaveBeenCalledTimes(1);
    finish();
    await vi.advanceTimersByTimeAsync(100);
    expect(run).toHaveBeenCalledTimes(2);
    finish();
    await vi.advanceTimersByTimeAsync(1000);
    expect(run).toHaveBeenCalledTimes(2);
    expect(most).toBe(1);
  });
});
