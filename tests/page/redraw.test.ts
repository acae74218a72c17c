import { afterEach, describe, expect, it, vi } from "vitest";
import { FRAME_FALLBACK_MS, flush, invalidate, invalidateAll, onDraw, PARTS, staleParts } from "../../page/src/redraw";
import type { Part } from "../../page/src/redraw";

const removers: (() => void)[] = [];
afterEach(() => {
  flush();
  while (removers.length > 0) removers.pop()!();
});

/** Registers a draw for each part that logs the part's name. */
function recording(parts: readonly Part[], log: string[]): void {
  for (const part of parts) removers.push(onDraw(part, () => log.push(part)));
}

const frame = () => new Promise((done) => setTimeout(done, 5));

describe("redrawing", () => {
  it("draws at the frame, or after a short wait when the web view delivers no frames", async () => {
    const log: string[] = [];
    recording(["status"], log);
    const frames: (() => void)[] = [];
    vi.stubGlobal("requestAnimationFrame", (run: () => void) => frames.push(run));
    try {
      invalidate("status");
      frames.shift()!();
      expect(log).toEqual(["status"]);
      // The frame came: its stand-in timer draws nothing more.
      await new Promise((done) => setTimeout(done, FRAME_FALLBACK_MS + 20));
      expect(log).toEqual(["status"]);

      invalidate("status");
      await new Promise((done) => setTimeout(done, FRAME_FALLBACK_MS / 2));
      expect(log).toEqual(["status"]);
      await new Promise((done) => setTimeout(done, FRAME_FALLBACK_MS));
      expect(log).toEqual(["status", "status"]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("draws nothing at once, then each stale part once, in the window's order", () => {
    const log: string[] = [];
    recording(["tabs", "sidebar", "rows", "status"], log);
    invalidate("status", "rows");
    invalidate("rows", "tabs");
    expect(log).toEqual([]);
    expect(staleParts()).toEqual(["tabs", "rows", "status"]);
    flush();
    expect(log).toEqual(["tabs", "rows", "status"]);
    flush();
    expect(log).toEqual(["tabs", "rows", "status"]);
  });

  it("batches the changes of one turn into one frame", async () => {
    const log: string[] = [];
    recording(["rows", "status"], log);
    for (let i = 0; i < 5; i++) invalidate("rows", "status");
    await frame();
    expect(log).toEqual(["rows", "status"]);
    expect(staleParts()).toEqual([]);
  });

  it("leaves a part that a draw marks stale again to the next frame", async () => {
    const log: string[] = [];
    removers.push(
      onDraw("rows", () => {
        if (log.length === 0) invalidate("rows", "status");
        log.push("rows");
      }),
    );
    removers.push(onDraw("status", () => log.push("status")));
    invalidate("rows");
    flush();
    expect(log).toEqual(["rows"]);
    expect(staleParts()).toEqual(["rows", "status"]);
    await frame();
    expect(log).toEqual(["rows", "rows", "status"]);
  });

  it("marks every part stale at once; parts nobody draws are skipped", () => {
    const log: string[] = [];
    recording(["toolbar", "preview"], log);
    invalidateAll();
    expect(staleParts()).toEqual([...PARTS]);
    flush();
    expect(log).toEqual(["toolbar", "preview"]);
  });

  it("takes one draw per part, and a removed one no longer draws", () => {
    const log: string[] = [];
    const remove = onDraw("header", () => log.push("first"));
    expect(() => onDraw("header", () => log.push("second"))).toThrow("header");
    remove();
    invalidate("header");
    flush();
    expect(log).toEqual([]);
  });
});
