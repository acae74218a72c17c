import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { shownNotice } from "../../page/src/notice";
import { state } from "../../page/src/state";
import type { UpdateOffer } from "../../page/src/types";
import { checkForUpdates, installUpdate } from "../../page/src/updates";

const offer = (version: string, rid = 1): UpdateOffer => ({
  rid,
  currentVersion: "0.2.0",
  version,
  date: null,
  body: null,
  rawJson: { version },
});

type Answer = { ok: unknown } | { err: string };

/** A host whose operations answer from `answers`, recording every call. */
function fakeHost(answers: Record<string, Answer>): { name: string; args: unknown }[] {
  const calls: { name: string; args: unknown }[] = [];
  (globalThis as { window?: unknown }).window = {
    __quarn: {
      platform: "linux",
      invoke: async (name: string, args: unknown) => {
        calls.push({ name, args });
        const answer = answers[name];
        if (!answer) throw `unexpected call ${name}`;
        if ("err" in answer) throw answer.err;
        return answer.ok;
      },
    },
  };
  return calls;
}

describe("the update check", () => {
  beforeEach(() => {
    state.pendingUpdate = null;
  });
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it.each([
    // answer, with notices, the notice shown (null: none), the version then pending
    [{ ok: offer("0.3.0") }, true, "Version 0.3.0 is available", false, "0.3.0"],
    [{ ok: offer("0.3.0") }, false, null, false, "0.3.0"],
    [{ ok: null }, true, "Quarn is up to date", false, null],
    [{ ok: null }, false, null, false, null],
    [{ err: "couldn't reach 127.0.0.1: refused" }, true, "Couldn't check for updates: couldn't reach 127.0.0.1: refused", true, null],
    [{ err: "couldn't reach 127.0.0.1: refused" }, false, null, false, null],
  ] as [Answer, boolean, string | null, boolean, string | null][])(
    "%o with notices %s",
    async (answer, withNotices, text, error, pending) => {
      const before = { ...shownNotice() };
      fakeHost({ "updater:check": answer });
      await checkForUpdates(withNotices);
      if (text === null) {
        expect(shownNotice()).toEqual(before);
      } else {
        expect(shownNotice()).toMatchObject({ text, error, visible: true });
      }
      expect(state.pendingUpdate?.version ?? null).toBe(pending);
    },
  );

  it("keeps a held offer when a later check finds none, and replaces it when one finds another", async () => {
    fakeHost({ "updater:check": { ok: offer("0.3.0", 1) } });
    await checkForUpdates(false);
    fakeHost({ "updater:check": { ok: null } });
    await checkForUpdates(true);
    expect(state.pendingUpdate?.version).toBe("0.3.0");
    fakeHost({ "updater:check": { err: "offline" } });
    await checkForUpdates(true);
    expect(state.pendingUpdate?.version).toBe("0.3.0");
    fakeHost({ "updater:check": { ok: offer("0.4.0", 2) } });
    await checkForUpdates(false);
    expect(state.pendingUpdate).toMatchObject({ version: "0.4.0", rid: 2 });
  });
});

describe("installing the pending update", () => {
  afterEach(() => {
    delete (globalThis as { window?: unknown }).window;
  });

  it("does nothing without a pending update", async () => {
    state.pendingUpdate = null;
    const calls = fakeHost({});
    await installUpdate();
    expect(calls).toEqual([]);
  });

  it("installs the pending offer by its handle and then restarts", async () => {
    state.pendingUpdate = offer("0.3.0", 7);
    const calls = fakeHost({ "updater:download_and_install": { ok: null }, "process:restart": { ok: null } });
    await installUpdate();
    expect(calls).toEqual([
      { name: "updater:download_and_install", args: { rid: 7 } },
      { name: "process:restart", args: {} },
    ]);
    expect(shownNotice()).toMatchObject({ text: "Downloading update…", error: false });
  });

  it.each([
    [{ err: "the signature does not match the downloaded program" }, { ok: null }, 1],
    [{ ok: null }, { err: "Restarting is not available in this build." }, 2],
  ] as [Answer, Answer, number][])("a failure shows its text and keeps the offer (%o, %o)", async (install, restart, n) => {
    state.pendingUpdate = offer("0.3.0", 3);
    const calls = fakeHost({ "updater:download_and_install": install, "process:restart": restart });
    await installUpdate();
    expect(calls).toHaveLength(n);
    const failure = "err" in install ? install.err : (restart as { err: string }).err;
    expect(shownNotice()).toMatchObject({ text: "Update failed: " + failure, error: true, visible: true });
    expect(state.pendingUpdate?.version).toBe("0.3.0");
  });
});
