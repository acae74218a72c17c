// The real program inside a repository: the changed entries carry their git
// letters, and a project one fetch behind its upstream says so, through the
// window host's own bridge and the core's git_status and git probe.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, program, startDisplay, startDriver, waitFor } from "./harness.mjs";
import { cloneBehind, gitOut, makeRepo } from "../e2e/gitrepos.mjs";

let display;
let profile;
let driver;
let work;
before(async () => {
  display = await startDisplay();
  profile = await makeHome({ display: display.display });
  work = path.join(profile.home, "work");
  await mkdir(work);
  makeRepo(path.join(work, "app"), {});
  await writeFile(path.join(work, "app", "Cargo.toml"), "[package]\nname = 'changed'\n");
  await writeFile(path.join(work, "app", "notes.txt"), "new\n");
  cloneBehind(path.join(work, "lagging"), { origins: path.join(profile.home, "origins"), behind: 2 });
  gitOut(path.join(work, "lagging"), ["fetch", "-q"]);
  driver = await startDriver(profile.env);
});
after(async () => {
  await driver?.stop();
  await display?.stop();
  await profile?.remove();
});

test("letters inside a repository and the behind count of a project", { timeout: 180_000 }, async () => {
  const session = await driver.launch(program("quarn"));
  try {
    const show = async (folder) => {
      await session.execute(
        "localStorage.setItem('quarn.lastLoc', JSON.stringify({ kind: 'local', path: arguments[0] })); document.documentElement.dataset.started = '0'; location.reload();",
        folder,
      );
      await waitFor("the folder", () => session.execute("return document.documentElement.dataset.started === '1';"));
    };
    await show(path.join(work, "app"));
    const letters = await waitFor("the letters", () =>
      session.execute(`
        const rows = [...document.querySelectorAll('#rows .row[data-git]')];
        return rows.length === 2 ? rows.map((r) => r.querySelector('.t').textContent + '=' + r.dataset.git + ' ' + r.querySelector('.gs').title) : null;`),
    );
    assert.deepEqual(letters, ["Cargo.toml=M Modified", "notes.txt=U Untracked"]);

    await show(work);
    const behind = await waitFor("the behind count", () =>
      session.execute(`
        const b = document.querySelector('#rows .pj .behind');
        return b ? b.closest('.row').querySelector('.t').textContent + ': ' + b.textContent : null;`),
    );
    assert.equal(behind, "lagging: 2 behind");
  } finally {
    await session.end();
  }
});
