import { afterEach, describe, expect, it, vi } from "vitest";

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

describe("the host's events before the page has started", () => {
  const g = globalThis as { window?: unknown };
  afterEach(() => {
    delete g.window;
    vi.resetModules();
  });

  /** A fresh copy of the page's modules on a host whose events are delivered by `deliver`. */
  async function page() {
    let listener: ((event: { name: string; payload: unknown }) => void) | null = null;
    g.window = { __quarn: { platform: "linux", invoke: async () => null, listen: (l: typeof listener) => (listener = l) } };
    const events = await import("../../page/src/hostevents");
    const perform = await import("../../page/src/perform");
    const ran: unknown[] = [];
    perform.provide({ goTo: (input) => ran.push(["goTo", input]), openTab: (input) => ran.push(["openTab", input]) });
    events.listenToHost();
    const deliver = (replace: boolean, ...paths: string[]) =>
      listener!({ name: "open", payload: { replace, folders: paths.map((path) => ({ path, select: [] })) } });
    return { events, ran, deliver };
  }

  it("wait for the start; the request made for the window is taken out, the others act after", async () => {
    const { events, ran, deliver } = await page();
    deliver(false, "/tab");
    deliver(true, "/start", "/second");
    deliver(true, "/later");
    expect(ran).toEqual([]);
    expect(events.takeStartRequest()).toEqual({
      replace: true,
      folders: [
        { path: "/start", select: [] },
        { path: "/second", select: [] },
      ],
    });
    expect(ran).toEqual([]);
    events.followHost();
    expect(ran).toEqual([
      ["openTab", { path: "/tab", paths: [] }],
      ["goTo", { to: { kind: "local", path: "/later" }, paths: [] }],
    ]);
    // From the start on, an event acts at once and none is taken for the start.
    deliver(true, "/now");
    expect(ran.at(-1)).toEqual(["goTo", { to: { kind: "local", path: "/now" }, paths: [] }]);
    expect(events.takeStartRequest()).toBeNull();
  });

  it("without a request for the window there is none to take, and tabs still wait", async () => {
    const { events, ran, deliver } = await page();
    deliver(false, "/tab");
    deliver(true);
    expect(events.takeStartRequest()).toBeNull();
    events.followHost();
    expect(ran).toEqual([["openTab", { path: "/tab", paths: [] }]]);
  });
});
