// Git at a glance against real repositories and local bare remotes: the
// letter of each changed entry inside a repository (hostile names too),
// its switch in the palette, "Fetch all projects here" with its results and
// the behind counts, "Pull all projects here (fast-forward)" pulling only
// the clean repository, and Fetch and Pull in a project's context menu.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { cloneBehind, gitOut, makeRepo, runGit } from "./gitrepos.mjs";
import { at, drawn, openQuarn, pageSuite, row, storedSetting } from "./harness.mjs";

let made = false;
function makeFixtures() {
  if (made) return;
  made = true;
  const origins = path.join(suite.tree.root, "origins");
  const sync = path.join(suite.home, "sync");
  cloneBehind(path.join(sync, "clean"), { origins, behind: 2 });
  cloneBehind(path.join(sync, "dirty"), { origins, behind: 1, dirty: 1 });
  cloneBehind(path.join(sync, "diverged"), { origins, behind: 1, ahead: 1 });

  const repo = path.join(suite.home, "letters");
  makeRepo(repo, {});
  mkdirSync(path.join(repo, "sub"));
  for (const file of ["mod.txt", "conflict.txt", "sub/inner.txt"]) {
    writeFileSync(path.join(repo, file), "first\n");
  }
  runGit(repo, ["add", "-A"]);
  runGit(repo, ["commit", "-q", "-m", "files"]);
  runGit(repo, ["checkout", "-q", "-b", "side"]);
  writeFileSync(path.join(repo, "conflict.txt"), "side\n");
  runGit(repo, ["commit", "-q", "-am", "side"]);
  runGit(repo, ["checkout", "-q", "main"]);
  writeFileSync(path.join(repo, "conflict.txt"), "main\n");
  runGit(repo, ["commit", "-q", "-am", "main"]);
  try {
    runGit(repo, ["merge", "-q", "side"]);
  } catch {
    // the conflict this fixture is for
  }
  writeFileSync(path.join(repo, "mod.txt"), "changed\n");
  writeFileSync(path.join(repo, "added.txt"), "new\n");
  runGit(repo, ["add", "added.txt"]);
  writeFileSync(path.join(repo, "untracked.txt"), "new\n");
  writeFileSync(path.join(repo, "sub/inner.txt"), "changed\n");
  writeFileSync(path.join(repo, "two\nlines.txt"), "new\n");
  writeFileSync(Buffer.concat([Buffer.from(repo + "/caf"), Buffer.from([0xe9]), Buffer.from(".txt")]), "new\n");
}

const suite = pageSuite(
  { home: { sync: {}, plain: { "a.txt": "a" } } },
  {
    open: async ({ browser, host, home }) => {
      makeFixtures();
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "letters") } } });
      await at(page, "letters");
      return page;
    },
  },
);

let page;
beforeEach(() => {
  ({ page } = suite);
});

/** Each row as "name=letter (tooltip)", "name" for a row without one. */
async function letters() {
  await drawn(page);
  return page.$$eval("#rows .row:not(.grp)", (rows) =>
    rows.map((r) => {
      const name = r.querySelector(".t").textContent;
      const gs = r.querySelector(".gs");
      return r.dataset.git ? `${name}=${r.dataset.git} (${gs?.title})` : name;
    }),
  );
}

async function paletteCommand(label) {
  await page.keyboard.press("Control+Shift+P");
  await page.keyboard.type(label);
  await page.keyboard.press("Enter");
}

/** The sync panel once it has finished: its heading and its lines. */
async function syncResults(total) {
  await page.waitForFunction((n) => document.querySelectorAll("#sync li").length === n, total, { timeout: 60_000 });
  await drawn(page);
  return page.$eval("#sync", (box) => [box.querySelector(".st").textContent, ...[...box.querySelectorAll("li")].map((l) => `${l.className}: ${l.textContent}`).sort()]);
}

describe("letters", () => {
  test("each changed entry shows its letter, colour and tooltip; names git quotes come through", async () => {
    await page.waitForFunction(() => document.querySelector("#rows .row[data-git]") !== null);
    assert.deepEqual(await letters(), [
      "sub=• (Holds changes)",
      "added.txt=A (Added)",
      "caf\ufffd.txt=U (Untracked)",
      "Cargo.toml",
      "conflict.txt=C (Conflicted)",
      "mod.txt=M (Modified)",
      "two\nlines.txt=U (Untracked)",
      "untracked.txt=U (Untracked)",
    ]);
    const colours = await page.$$eval("#rows .row[data-git] .gs", (marks) => new Set(marks.map((m) => getComputedStyle(m).color)).size);
    assert.ok(colours >= 4, `letters of different kinds share colours (${colours} colours)`);
  });

  test("the palette switches them off and on, and the choice is kept", async () => {
    await page.waitForFunction(() => document.querySelector("#rows .row[data-git]") !== null);
    await paletteCommand("toggle git status letters");
    await page.waitForFunction(() => document.querySelector("#rows .row[data-git]") === null);
    assert.equal(await storedSetting(page, "gitStatus"), false);
    await page.reload();
    await at(page, "letters");
    await drawn(page);
    assert.equal(await page.locator("#rows .row[data-git]").count(), 0);
    await paletteCommand("toggle git status letters");
    await page.waitForFunction(() => document.querySelector('#rows .row[data-git="M"]') !== null);
    assert.equal(await storedSetting(page, "gitStatus"), true);
  });

  test("a folder outside any repository shows none", async () => {
    await page.locator("#crumbs .crumb").nth(-2).click();
    await at(page, "home");
    await page.locator('#rows .row:not(.grp)', { hasText: "plain" }).dblclick();
    await at(page, "plain");
    await new Promise((done) => setTimeout(done, 300));
    assert.deepEqual(await letters(), ["a.txt"]);
  });
});

describe("fetch and pull", () => {
  test("Fetch all shows one line per repository and the behind counts; Pull all fast-forwards only the clean one", async () => {
    const sync = path.join(suite.home, "sync");
    await page.locator("#crumbs .crumb").nth(-2).click();
    await at(page, "home");
    await row(page, "sync").dblclick();
    await at(page, "sync");
    await page.waitForFunction(() => document.querySelectorAll("#rows .pj .br").length === 3);
    const before = { dirty: gitOut(path.join(sync, "dirty"), ["rev-parse", "HEAD"]), diverged: gitOut(path.join(sync, "diverged"), ["rev-parse", "HEAD"]) };

    await paletteCommand("fetch all projects here");
    assert.deepEqual(await syncResults(3), ["Fetched 3 repositories", "ok: clean: fetched", "ok: dirty: fetched", "ok: diverged: fetched"]);
    await page.waitForFunction(() => document.querySelectorAll("#rows .pj .behind").length === 3);
    const behind = await page.$$eval("#rows .row:not(.grp)", (rows) => rows.map((r) => `${r.querySelector(".t").textContent}: ${r.querySelector(".behind")?.textContent ?? ""}`));
    assert.deepEqual(behind, ["clean: 2 behind", "dirty: 1 behind", "diverged: 1 behind"]);

    await page.locator("#sync .sx").click();
    await drawn(page);
    assert.equal(await page.locator("#sync").isVisible(), false);

    await paletteCommand("pull all projects here");
    assert.deepEqual(await syncResults(3), [
      "Pulled 3 repositories",
      "ok: clean: pulled (fast-forward)",
      "skip: dirty: skipped, uncommitted changes",
      "skip: diverged: skipped, diverged: 1 local and 1 upstream commits",
    ]);
    assert.equal(gitOut(path.join(sync, "clean"), ["rev-parse", "HEAD"]), gitOut(path.join(sync, "clean"), ["rev-parse", "@{u}"]));
    assert.equal(gitOut(path.join(sync, "dirty"), ["rev-parse", "HEAD"]), before.dirty);
    assert.equal(gitOut(path.join(sync, "diverged"), ["rev-parse", "HEAD"]), before.diverged);
    await page.waitForFunction(() => document.querySelectorAll("#rows .pj .behind").length === 2);
  });

  test("a repository's context menu offers Fetch and Pull; a plain folder's does not", async () => {
    await page.locator("#crumbs .crumb").nth(-2).click();
    await at(page, "home");
    await page.waitForFunction(() => document.querySelectorAll("#rows .pj .br").length >= 1);
    // A closed menu keeps its buttons, hidden: each read waits for the open one.
    const menuOf = async (name) => {
      await row(page, name).click({ button: "right" });
      await page.waitForFunction(() => document.querySelectorAll("#menu:not(.hidden) button[data-mi]").length > 0);
      const labels = await page.$$eval("#menu button[data-mi]", (b) => b.map((x) => x.textContent));
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.getElementById("menu").classList.contains("hidden"));
      return labels;
    };
    const labels = await menuOf("letters");
    assert.ok(labels.includes("Fetch") && labels.includes("Pull (fast-forward)"), labels.join(", "));
    const plain = await menuOf("plain");
    assert.ok(!plain.includes("Fetch"), plain.join(", "));
    // Fetch on a repository without a remote says so in the results.
    await row(page, "letters").click({ button: "right" });
    await page.locator("#menu button[data-mi]", { hasText: /^Fetch$/ }).click();
    assert.deepEqual(await syncResults(1), ["Fetched 1 repository", "skip: letters: skipped, no remote to fetch from"]);
  });
});
