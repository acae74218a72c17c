// The page's local storage lives in the per-user profile and survives
// closing and starting the program again with the same HOME; WebKit's
// caches live in the cache folder.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";

let display;
let profile;
let driver;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
});

test("local storage is still there after the window was closed and Quarn started again", { timeout: 180_000 }, async () => {
  const value = randomUUID();
  const first = await driver.launch(program("quarn"));
  await first.execute("localStorage.setItem('quarn.test', arguments[0]);", value);
  const pid = await first.programPid();
  assert.ok(pid, "the driver's program is running");
  await first.closeWindow();
  await waitFor("Quarn to end after its window closed", async () => (await first.programPid()) === undefined);
  await first.end();

  // The profile folder is named by the identifier, under XDG_DATA_HOME.
  const profileFolder = path.join(profile.env.XDG_DATA_HOME, "live.tolvane.quarn");
  assert.ok((await readdir(profileFolder)).includes("localstorage"));
  // What WebKit only caches lives in the cache folder, which may be emptied
  // at any time; beside the page's storage there is no cache.
  const cacheFolder = path.join(profile.env.XDG_CACHE_HOME, "live.tolvane.quarn");
  const caches = ["WebKitCache", "CacheStorage"];
  assert.deepEqual((await readdir(profileFolder)).filter((name) => caches.includes(name)), []);
  assert.ok((await readdir(cacheFolder)).some((name) => caches.includes(name)), "WebKit's caches are in the cache folder");

  const second = await driver.launch(program("quarn"));
  try {
    assert.equal(await second.execute("return localStorage.getItem('quarn.test');"), value);
  } finally {
    await second.end();
  }
});
