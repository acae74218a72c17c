import { describe, expect, it } from "vitest";
import { dropPaths } from "../../page/src/dropping";

describe("what a drop moves", () => {
  it.each([
    ['["/f/a","/f/b"]', "/f/c", ["/f/a", "/f/b"]],
    ['["/f/src"]', "/f/src", []],
    ['["/f/a","/f/src"]', "/f/src", ["/f/a"]],
    ["not json", "/f", []],
    ['{"paths":["/f/a"]}', "/f", []],
    ['["/f/a", 3, null]', "/f", ["/f/a"]],
  ])("%s dropped on %s: %j", (data, dest, paths) => {
    expect(dropPaths(data, dest)).toEqual(paths);
  });
});
