// The real program follows the disk: a file made by another process in the
// folder its window shows appears without F5, and one removed leaves.
import assert from "node:assert/strict";
import { mkdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";

let display;
let profile;
let driver;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
  await mkdir(path.join(profile.home, "watched"));
  await writeFile(path.join(profile.home, "watched", "first.txt"), "1");
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
});

const names = "return [...document.querySelectorAll('#rows .row .t')].map((n) => n.textContent);";

test("a file another process makes in the shown folder appears, and leaves when removed", { timeout: 180_000 }, async () => {
  const session = await driver.launch(program("quarn"));
  try {
    const folder = path.join(profile.home, "watched");
    await session.execute(
      "localStorage.setItem('quarn.lastLoc', JSON.stringify({ kind: 'local', path: arguments[0] })); document.documentElement.dataset.started = '0'; location.reload();",
      folder,
    );
    await waitFor("the folder's one row", async () => {
      const ready = await session.execute("return document.documentElement.dataset.started === '1';");
      return ready && JSON.stringify(await session.execute(names)) === '["first.txt"]';
    });
    await writeFile(path.join(folder, "from-elsewhere.txt"), "made by another process");
    const shown = await waitFor(
      "the new file's row",
      async () => {
        const rows = await session.execute(names);
        return rows.includes("from-elsewhere.txt") ? rows : null;
      },
      { timeout: 5000 },
    );
    assert.deepEqual(shown, ["first.txt", "from-elsewhere.txt"]);
    await rm(path.join(folder, "first.txt"));
    await waitFor(
      "the removed file's row to leave",
      async () => JSON.stringify(await session.execute(names)) === '["from-elsewhere.txt"]',
      { timeout: 5000 },
    );
  } finally {
    await session.end();
  }
});
