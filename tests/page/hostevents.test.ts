import { describe, expect, it } from "vitest";

import { openCalls } from "../../page/src/hostevents";

describe("the host's open event", () => {
  it("opens each folder in a new tab with its entries selected", () => {
    expect(
      openCalls({
        folders: [
          { path: "/a b", select: [] },
          { path: "/c", select: ["/c/x.txt", "/c/y"] },
        ],
        replace: false,
      }),
    ).toEqual([
      { action: "openTab", input: { path: "/a b", paths: [] } },
      { action: "openTab", input: { path: "/c", paths: ["/c/x.txt", "/c/y"] } },
    ]);
  });

  it("in a window made for it, shows the first folder in place of the first tab", () => {
    expect(
      openCalls({
        folders: [
          { path: "/first", select: ["/first/f"] },
          { path: "/second", select: [] },
        ],
        replace: true,
      }),
    ).toEqual([
      { action: "goTo", input: { to: { kind: "local", path: "/first" }, paths: ["/first/f"] } },
      { action: "openTab", input: { path: "/second", paths: [] } },
    ]);
  });

  it("does nothing for no folders", () => {
    expect(openCalls({ folders: [], replace: true })).toEqual([]);
  });
});
