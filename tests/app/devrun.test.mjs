// `./dev run` without a display waits for Quarn's window under Xvfb. Its
// wait must find the window every time, also while the program is still
// making and dropping helper windows (xdotool's search could die of
// "BadWindow" then), and give up when the program is gone.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { once } from "node:events";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { makeHome, program, startDisplay } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

/** Runs the dev script's window wait; resolves with its exit code and output. */
function waitForWindow(display, pid) {
  return new Promise((resolve) => {
    execFile(
      "bash",
      ["-c", 'source ./dev && wait_for_window "$1" "$2"', "dev", display, String(pid)],
      { cwd: root, timeout: 60_000 },
      (error, stdout) => resolve({ code: error ? (error.code ?? 1) : 0, stdout: stdout.trim() }),
    );
  });
}

let display;
let profile;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
});
after(async () => {
  await display?.stop();
  await profile?.remove();
});

test("the wait finds the window at every start, as a user running ./dev run four times would", { timeout: 300_000 }, async () => {
  for (let attempt = 1; attempt <= 4; attempt++) {
    const quarn = spawn(program("quarn"), [], { env: profile.env, stdio: "ignore", detached: true });
    try {
      const { code, stdout } = await waitForWindow(display.display, quarn.pid);
      assert.equal(code, 0, `start ${attempt}: the window was found`);
      assert.match(stdout, /^\d+$/, `start ${attempt}: the window's id is printed`);
    } finally {
      process.kill(-quarn.pid, "SIGTERM");
      if (quarn.exitCode === null && quarn.signalCode === null) await once(quarn, "exit");
    }
  }
});

test("the wait gives up at once when the program has ended", { timeout: 60_000 }, async () => {
  const gone = spawn("true", [], { stdio: "ignore" });
  await once(gone, "exit");
  const started = Date.now();
  const { code } = await waitForWindow(display.display, gone.pid);
  assert.notEqual(code, 0);
  assert.ok(Date.now() - started < 20_000, "no 30 s wait for a program that is gone");
});
