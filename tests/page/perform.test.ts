import { describe, expect, it } from "vitest";
import { perform, provide } from "../../page/src/perform";
import type { ActionInput } from "../../page/src/actions";

describe("performing actions", () => {
  it("runs the supplied action with its input", () => {
    const seen: ActionInput[] = [];
    provide({ reload: (input) => seen.push(input) });
    const key = { key: "F5", ctrl: false, shift: false, alt: false, defaultPrevented: false };
    expect(perform("reload", { key })).toBe(true);
    expect(perform("reload")).toBe(true);
    expect(seen).toEqual([{ key }, {}]);
  });

  it("does nothing for an action nobody supplies yet, and says so", () => {
    expect(perform("rename")).toBe(false);
  });

  it("takes one run per action", () => {
    provide({ back: () => {} });
    expect(() => provide({ back: () => {} })).toThrow("back");
  });
});
