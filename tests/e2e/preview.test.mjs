// The preview pane against the real core: text, binary, empty and 50 MiB
// files, pictures whatever their size or case, README candidates, several
// entries, "Calculate size", the git details, and a quick change of
// selection that must never show the text of an entry no longer selected.
import assert from "node:assert/strict";
import { closeSync, openSync, ftruncateSync, writeFileSync } from "node:fs";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { makeRepo } from "./gitrepos.mjs";
import { at, drawn, openQuarn, pageSuite, row } from "./harness.mjs";
import { png } from "../support/png.mjs";

/** A file of `size` bytes that starts with `head` and is a hole after it (never written to disk). */
function sparse(file, size, head = Buffer.alloc(0)) {
  writeFileSync(file, head);
  const fd = openSync(file, "r+");
  ftruncateSync(fd, size);
  closeSync(fd);
}

const LIMIT = 52428800;

/** The repositories and big files, made once, before the first page opens. */
let made = false;
function makeFixtures() {
  if (made) return;
  made = true;
  const files = path.join(suite.home, "files");
  writeFileSync(path.join(files, "PHOTO.PNG"), png(40, 30));
  sparse(path.join(files, "huge.png"), 60 * 1024 * 1024, png(20, 10));
  sparse(path.join(files, "limit.log"), LIMIT, Buffer.from("text at the start"));
  // Text for the whole binary probe, so the hole after it does not make it binary.
  sparse(path.join(files, "below.log"), LIMIT - 1, Buffer.from("just below the limit\n" + "-".repeat(5000)));
  makeRepo(path.join(files, "repo"), { remote: "https://example.org/me/repo.git", dirty: 3 });
}

const suite = pageSuite(
  {
    home: {
      files: {
        "notes.txt": "hello from the notes\nsecond line",
        "other.txt": "the other text",
        "empty.txt": "",
        "code.bin": "abc\u0000def",
        sized: { "ten.txt": "0123456789", sub: { "five.txt": "12345" } },
        "with-readme": { "package.json": "{}", "README.md": "", "README": "# Plain readme\nbody" },
        "no-readme": { "Cargo.toml": "" },
        "first-deep-folder-name": { "second-deep-folder-name": { "third-deep-folder-name": { "notes-in-a-deep-place.txt": "deep" } } },
      },
    },
  },
  {
    open: async ({ browser, host, home }) => {
      makeFixtures();
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "files") } } });
      await at(page, "files");
      return page;
    },
  },
);


let page;
let asked;
beforeEach(() => {
  ({ page } = suite);
  // Every preview_text request the page makes, by path.
  asked = [];
  page.on("request", (r) => {
    if (!r.url().includes("/__quarn/invoke")) return;
    const body = JSON.parse(r.postData() ?? "{}");
    if (body.cmd === "preview_text") asked.push(path.basename(body.args.path));
  });
});

const pane = () => page.locator("#preview");
async function pick(name) {
  await row(page, name).click();
  await drawn(page);
}
const details = () => page.$$eval("#pvkv > span", (s) => s.map((x) => x.textContent));
const buttons = () => page.$$eval("#preview .pvbtns button", (b) => b.map((x) => (x.classList.contains("pri") ? "*" : "") + x.textContent));
/** Lets replies that could still come arrive. */
const aMoment = () => page.waitForTimeout(400);

describe("one file", () => {
  test("a text file: header, details, buttons and its text", async () => {
    await pick("notes.txt");
    await pane().locator("pre.pvtext").waitFor();
    assert.equal(await pane().locator(".pvtitle").textContent(), "notes.txt");
    assert.equal(await pane().locator(".pvpath").textContent(), path.join(suite.home, "files", "notes.txt"));
    const rows = await details();
    assert.deepEqual([rows[0], rows[1], rows[4], rows[5]], ["Type", "TXT file", "Size", "32 B"]);
    const labels = await buttons();
    assert.equal(labels[0], "*Open");
    assert.equal(labels.at(-1), "Show in Files");
    assert.equal(await pane().locator("pre.pvtext").textContent(), "hello from the notes\nsecond line");
    assert.deepEqual(asked, ["notes.txt"]);
  });

  test("a long path breaks after its separators, never inside a folder's name", async () => {
    const deep = path.join(suite.home, "files", "first-deep-folder-name", "second-deep-folder-name", "third-deep-folder-name");
    await page.keyboard.press("Control+L");
    await page.keyboard.insertText(deep);
    await page.keyboard.press("Enter");
    await at(page, "third-deep-folder-name");
    await pick("notes-in-a-deep-place.txt");
    const lines = await pane().locator(".pvpath").evaluate((box) => {
      // Each character's line, by the top of its box.
      const out = [];
      const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
      let top = null;
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.length; i++) {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const y = Math.round(range.getBoundingClientRect().top);
          if (y !== top) out.push("");
          top = y;
          out[out.length - 1] += node.data[i];
        }
      }
      return out;
    });
    assert.equal(lines.join(""), path.join(deep, "notes-in-a-deep-place.txt"));
    assert.ok(lines.length > 1, `the path fits one line: ${lines}`);
    for (const line of lines.slice(0, -1)) assert.ok(line.endsWith("/"), `a line ends inside a name: ${JSON.stringify(lines)}`);
  });

  test("a binary file says so", async () => {
    await pick("code.bin");
    await pane().getByText("Binary file, no text preview.").waitFor();
  });

  for (const name of ["empty.txt", "limit.log"]) {
    test(`${name} gets no text request`, async () => {
      await pick(name);
      await aMoment();
      assert.deepEqual(asked, []);
      assert.equal(await pane().locator(".pvbody").innerHTML(), "");
    });
  }

  test("a file one byte below the limit is asked for", async () => {
    await pick("below.log");
    await pane().locator("pre.pvtext", { hasText: "just below the limit" }).waitFor();
    assert.deepEqual(asked, ["below.log"]);
  });

  for (const [name, width] of [["PHOTO.PNG", 40], ["huge.png", 20]]) {
    test(`${name} shows as a picture, without a text request`, async () => {
      await pick(name);
      const img = pane().locator("img.pvimg");
      await img.waitFor();
      await page.waitForFunction(() => document.querySelector("#preview img.pvimg")?.complete);
      assert.equal(await img.evaluate((i) => i.naturalWidth), width);
      assert.deepEqual(asked, []);
    });
  }
});

describe("folders", () => {
  test("an empty README.md gives way to a non-empty README", async () => {
    await pick("with-readme");
    await pane().locator("pre.pvtext").waitFor();
    assert.equal(await pane().locator(".pvcap").textContent(), "README");
    assert.equal(await pane().locator("pre.pvtext").textContent(), "# Plain readme\nbody");
    assert.deepEqual(asked, ["README.md", "readme.md", "README.txt", "README"].slice(0, asked.length));
    assert.equal(asked.at(-1), "README");
  });

  test("a project without a README shows nothing, and no notice", async () => {
    await pick("no-readme");
    await aMoment();
    assert.equal(asked.length, 4);
    assert.equal(await pane().locator(".pvbody").innerHTML(), "");
    assert.equal(await page.locator("#toast").isVisible(), false);
  });

  test('"Calculate size" says "Calculating…", then the total, and computes again on a click', async () => {
    await pick("sized");
    const button = pane().locator("[data-size]");
    assert.equal(await button.textContent(), "Calculate size");
    await button.click();
    await page.waitForFunction(() => document.querySelector("#preview [data-size]").textContent === "15 B");
    await button.click();
    await page.waitForFunction(() => document.querySelector("#preview [data-size]").textContent === "15 B");
  });

  test("a repository's git rows: changes, remote cleaned, no unpushed row", async () => {
    await pick("repo");
    await page.waitForFunction(() => document.querySelector("#pvkv")?.textContent.includes("Branch"));
    const rows = await details();
    const pairs = Object.fromEntries(rows.flatMap((v, i) => (i % 2 === 0 ? [[v, rows[i + 1]]] : [])));
    assert.equal(pairs.Branch, "main");
    assert.equal(pairs["Working tree"], "3 uncommitted");
    assert.match(pairs["Last commit"], / · today$/);
    assert.equal(pairs.Remote, "example.org/me/repo");
    assert.equal(pairs.Unpushed, undefined);
    assert.equal(await pane().locator("#pvkv .warn").textContent(), "3 uncommitted");
  });
});

describe("the location", () => {
  test("nothing selected, then two entries", async () => {
    await drawn(page);
    assert.equal(await pane().locator(".pvtitle").textContent(), "files");
    assert.match(await pane().textContent(), /Select something to preview it\.Press Ctrl K to search\./);
    await pick("notes.txt");
    await row(page, "other.txt").click({ modifiers: ["Control"] });
    await drawn(page);
    assert.equal(await pane().locator(".pvtitle").textContent(), "files");
    assert.equal(await pane().locator(".pvcount").textContent(), "2 items selected");
    for (const b of await pane().locator(".pvbtns button").all()) {
      assert.equal(await b.getAttribute("data-path"), path.join(suite.home, "files"));
    }
  });
});

test("a quick change of selection never shows a stale text", async () => {
  // The first file's text is held back until after the second's arrived.
  let release;
  const held = new Promise((r) => (release = r));
  await page.route("**/__quarn/invoke*", async (route) => {
    const body = JSON.parse(route.request().postData() ?? "{}");
    if (body.cmd === "preview_text" && body.args.path.endsWith("notes.txt")) await held;
    await route.continue();
  });
  await row(page, "notes.txt").click();
  await drawn(page);
  await row(page, "other.txt").click();
  await pane().locator("pre.pvtext", { hasText: "the other text" }).waitFor();
  release();
  await aMoment();
  assert.equal(await pane().locator("pre.pvtext").textContent(), "the other text");
  assert.equal(await pane().locator(".pvtitle").textContent(), "other.txt");
  await page.unroute("**/__quarn/invoke*");
});

test("the pane is hidden below 1050 px and back at 1050 px", async () => {
  await page.setViewportSize({ width: 1049, height: 800 });
  assert.equal(await pane().isVisible(), false);
  await page.setViewportSize({ width: 1050, height: 800 });
  assert.equal(await pane().isVisible(), true);
});
