// How the process starts and ends on its own, without the driver: a start
// that cannot open a window fails loudly (non-zero, the reason on standard
// error); a started one ends cleanly on SIGTERM, like a session logout.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { after, before, describe, test } from "node:test";

import { findWindow, makeHome, program, startDisplay } from "./harness.mjs";

/** Runs quarn directly; resolves with its exit code, signal and standard error. */
function start(env) {
  const child = spawn(program("quarn"), [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const kill = setTimeout(() => child.kill("SIGKILL"), 50_000);
  const ended = once(child, "exit").then(([code, signal]) => {
    clearTimeout(kill);
    return { code, signal, stderr };
  });
  return { child, ended };
}

const failures = [
  { what: "no display set", display: undefined, reason: /neither DISPLAY nor WAYLAND_DISPLAY is set/ },
  { what: "a display that is not there", display: ":1999", reason: /cannot open the display :1999/ },
];

for (const { what, display, reason } of failures) {
  test(`a start with ${what} exits non-zero with the reason`, { timeout: 60_000 }, async () => {
    const profile = await makeHome({ display });
    try {
      const { code, signal, stderr } = await start(profile.env).ended;
      assert.equal(signal, null, "it ended by itself, not by a signal");
      assert.notEqual(code, 0);
      assert.match(stderr, /^error while running Quarn: /m);
      assert.match(stderr, reason);
    } finally {
      await profile.remove();
    }
  });
}

describe("a running Quarn", { timeout: 120_000 }, () => {
  let x;
  let profile;
  before(async () => {
    x = await startDisplay();
    profile = await makeHome({ display: x.display });
  });
  after(async () => {
    await x?.stop();
    await profile?.remove();
  });

  test("closes its window and exits with status 0 on SIGTERM", async () => {
    const { child, ended } = start(profile.env);
    try {
      await findWindow(profile.env);
      child.kill("SIGTERM");
      const { code, signal, stderr } = await ended;
      assert.deepEqual({ code, signal }, { code: 0, signal: null }, stderr);
    } finally {
      child.kill("SIGKILL");
    }
  });
});
