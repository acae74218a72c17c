// The real program shows the home folder's rows and keeps a setting the
// user changed across a restart.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";

let display;
let profile;
let driver;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
  await writeFile(path.join(profile.home, "alpha-notes.txt"), "hello");
  await mkdir(path.join(profile.home, "beta-project"));
  await writeFile(path.join(profile.home, "beta-project", "Cargo.toml"), "");
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
});

const rowNames = "return [...document.querySelectorAll('#rows .row')].map((r) => r.textContent);";

test("the home folder's rows are shown, and a changed setting survives a restart", { timeout: 180_000 }, async () => {
  const first = await driver.launch(program("quarn"));
  await waitFor("the home folder's rows", async () => {
    const rows = await first.execute(rowNames);
    return rows.some((t) => t.includes("alpha-notes.txt")) && rows.some((t) => t.includes("beta-project"));
  });
  assert.equal(await first.execute("return document.getElementById('showHidden').checked;"), false);
  await first.execute("document.getElementById('showHidden').click();");
  assert.equal(await first.execute("return document.getElementById('showHidden').checked;"), true);
  await first.closeWindow();
  await waitFor("Quarn to end after its window closed", async () => (await first.programPid()) === undefined);
  await first.end();

  const second = await driver.launch(program("quarn"));
  try {
    await waitFor("the rows after the restart", async () =>
      (await second.execute(rowNames)).some((t) => t.includes("alpha-notes.txt")));
    assert.equal(await second.execute("return document.getElementById('showHidden').checked;"), true);
  } finally {
    await second.end();
  }
});
