import { describe, expect, it } from "vitest";
import { recordVisit, weight } from "../../page/src/frecency";
import type { FrecencyRecord } from "../../page/src/settings";

describe("weight", () => {
  const now = 1_000_000;
  it.each([
    // visits, hours ago, weight
    [3, 0, 12],
    [3, 3.99, 12],
    [3, 4, 6],
    [3, 23.99, 6],
    [3, 24, 3],
    [3, 167.99, 3],
    [3, 168, 0.75],
    [1, 10000, 0.25],
  ])("%# n=%d, %d h ago: %d", (n, hours, w) => {
    expect(weight({ n, t: now - hours * 3600 }, now)).toBe(w);
  });
});

describe("recording visits", () => {
  it("counts visits and stamps the time", () => {
    const table = new Map<string, FrecencyRecord>();
    recordVisit(table, "/a", 100.5);
    recordVisit(table, "/a", 200.25);
    expect(table.get("/a")).toEqual({ n: 2, t: 200.25 });
  });

  function fullTable(now: number): Map<string, FrecencyRecord> {
    const table = new Map<string, FrecencyRecord>();
    // 400 paths: every fourth one is light (old), the rest heavy (recent).
    for (let i = 0; i < 400; i++) table.set(`/p${i}`, i % 4 === 0 ? { n: 1, t: now - 1e6 } : { n: 5, t: now });
    return table;
  }

  it("the 401st path removes the 100 lightest, leaving 301", () => {
    const now = 5e6;
    const table = fullTable(now);
    recordVisit(table, "/new", now);
    expect(table.size).toBe(301);
    expect([...table.keys()].filter((p) => p !== "/new").every((p) => Number(p.slice(2)) % 4 !== 0)).toBe(true);
    expect(table.has("/new")).toBe(true);
  });

  it("ties of weight are broken by insertion order, oldest first", () => {
    const now = 5e6;
    const table = new Map<string, FrecencyRecord>();
    for (let i = 0; i < 400; i++) table.set(`/p${i}`, { n: 1, t: now });
    recordVisit(table, "/new", now);
    expect([...table.keys()][0]).toBe("/p100");
    expect(table.size).toBe(301);
  });

  it("recording a known path never removes anything", () => {
    const now = 5e6;
    const table = fullTable(now);
    recordVisit(table, "/p0", now);
    expect(table.size).toBe(400);
  });
});
