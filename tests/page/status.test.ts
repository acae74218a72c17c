import { describe, expect, it } from "vitest";
import { statusItems } from "../../page/src/status";
import type { Entry } from "../../page/src/types";

const e = (name: string, is_dir: boolean, size = 0, project: string | null = null) =>
  ({ name, path: "/" + name, is_dir, size, project }) as Entry;

describe("status bar", () => {
  const all = [e("a", false, 1024), e("b", false, 512), e("d", true, 0, "Rust"), e("f", true)];
  it.each<[number, Entry[], number, { paths: string[]; cut: boolean } | null, string[]]>([
    [1, [], 0, null, ["1 item", "1 project"]],
    [4, [], 0, null, ["4 items", "1 project"]],
    [4, [all[0], all[1]], 2, null, ["4 items", "1 project", "2 selected · 1.5 KB"]],
    [4, [all[2], all[3]], 2, null, ["4 items", "1 project", "2 selected"]],
    [4, [], 3, { paths: ["/x", "/y"], cut: true }, ["4 items", "1 project", "3 selected", "2 on clipboard (cut)"]],
    [4, [], 0, { paths: ["/x"], cut: false }, ["4 items", "1 project", "1 on clipboard (copy)"]],
  ])("%# %i shown, %j selected", (shown, selected, count, clip, out) => {
    expect(statusItems(shown, all, selected, count, clip)).toEqual(out);
  });

  it("no project item when no entry has a kind", () => {
    expect(statusItems(0, [], [], 0, null)).toEqual(["0 items"]);
  });
});
