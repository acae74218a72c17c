// The sidebar and the machinery it uses: pins and workspaces through its
// context menus and the "+" buttons, the popup menu's placement and the
// modal dialog's keys, backdrop and preselection.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { at, crumbLabels, drawn, pageSuite, settled, storedSetting } from "./harness.mjs";

const suite = pageSuite({ home: { Desktop: { "d.txt": "d" }, Documents: {}, code: {} } });
let home;
let page;
beforeEach(() => {
  ({ home, page } = suite);
});

/** The sidebar as text, as drawn at the latest frame: headings in capitals as drawn, items with their count. */
const sidebar = async () => {
  await drawn(page);
  return page.$$eval("#side > *", (nodes) =>
    nodes.map((n) =>
      n.classList.contains("sh")
        ? `## ${n.textContent}`
        : n.classList.contains("si")
          ? n.querySelector(".lb").textContent + (n.querySelector(".cnt") ? ` (${n.querySelector(".cnt").textContent})` : "") + (n.classList.contains("on") ? " *" : "")
          : `(${n.textContent})`,
    ),
  );
};
const item = (label) => page.locator("#side .si", { has: page.locator(".lb", { hasText: new RegExp(`^${label}$`) }) });
const menuItems = () => page.$$eval("#menu > *", (nodes) => nodes.map((n) => (n.tagName === "HR" ? "---" : n.textContent)));
/** "Open in …" entries for the openers the core reports here (none when it cannot). */
const openerItems = () =>
  page.evaluate(() => window.__quarn.invoke("openers", {}).then((list) => list.map((o) => "Open in " + o.label), () => []));
async function choose(label) {
  await page.locator("#menu button", { hasText: new RegExp(`^${label}`) }).click();
}

async function answer(text) {
  await page.locator("#dlgIn").fill(text);
  await page.keyboard.press("Enter");
  await page.locator("#modal").waitFor({ state: "hidden" });
}

describe("sections", () => {
  test("places, workspaces, drives and SSH hosts in order, with the empty lines", async () => {
    const side = await sidebar();
    assert.deepEqual(side.slice(0, 5), ["## Places", "Home *", "Desktop", "Documents", "## Workspaces"]);
    assert.equal(side[5], "(None yet · right-click a project)");
    assert.equal(side[6], "## Drives");
    assert.equal(side[7], "/");
    assert.deepEqual(side.slice(-2), ["## Remote (SSH)", "(Hosts from ~/.ssh/config show here)"]);
  });

  test("a place leads to its folder and becomes the current item", async () => {
    await item("Desktop").click();
    await at(page, "Desktop");
    assert.deepEqual((await sidebar()).slice(1, 3), ["Home", "Desktop *"]);
  });
});

describe("pins", () => {
  test("Pin from a place's menu adds a Pinned section; Unpin removes it", async () => {
    await item("Documents").click({ button: "right" });
    const openers = await openerItems();
    assert.deepEqual(await menuItems(), ["Open in new tab", ...openers, "---", "Pin"]);
    await choose("Pin");
    assert.equal(await page.locator("#menu").isVisible(), false);
    assert.deepEqual((await sidebar()).slice(4, 6), ["## Pinned", "Documents"]);
    assert.deepEqual(await storedSetting(page, "pinned"), [path.join(home, "Documents")]);
    await item("Desktop").click({ button: "right" });
    await choose("Pin");
    assert.deepEqual((await sidebar()).slice(4, 7), ["## Pinned", "Documents", "Desktop"]);

    await page.locator("#side .si").nth(3).click({ button: "right" });
    assert.deepEqual(await menuItems(), ["Open in new tab", ...openers, "---", "Unpin"]);
    await choose("Unpin");
    await page.locator("#side .si").nth(3).click({ button: "right" });
    await choose("Unpin");
    assert.equal((await sidebar()).includes("## Pinned"), false);
    assert.deepEqual(await storedSetting(page, "pinned"), []);
  });

  test("Open in new tab from a place's menu", async () => {
    await item("Desktop").click({ button: "right" });
    await choose("Open in new tab");
    await at(page, "Desktop");
    assert.deepEqual(await page.$$eval(".tab", (t) => t.map((x) => x.textContent)), ["home", "Desktop"]);
  });

  test("a press outside the menu closes it and runs nothing", async () => {
    await item("Desktop").click({ button: "right" });
    await page.mouse.click(700, 400);
    assert.equal(await page.locator("#menu").isVisible(), false);
    assert.equal(await storedSetting(page, "pinned"), null);
  });
});

describe("workspaces", () => {
  async function newWorkspace(name) {
    await page.click("#newWs");
    await answer(name);
  }

  test("+ asks for a name and adds an empty workspace; Cancel and an empty name add nothing", async () => {
    await page.click("#newWs");
    assert.equal(await page.locator("#dlg h2").textContent(), "New workspace");
    assert.equal(await page.locator("#dlg p").textContent(), "Group projects without moving them.");
    assert.equal(await page.locator("#dlgOk").textContent(), "Create");
    await page.click("#dlgNo");
    await newWorkspace("   ");
    await newWorkspace("");
    assert.deepEqual(await storedSetting(page, "workspaces"), { "   ": [] });
    await page.evaluate(() => localStorage.removeItem("quarn.workspaces"));
    await page.reload();
    await at(page, "home");
    await newWorkspace("Alpha");
    await newWorkspace("Beta");
    await newWorkspace("Alpha");
    const side = await sidebar();
    assert.deepEqual(side.slice(side.indexOf("## Workspaces") + 1, side.indexOf("## Drives")), ["Alpha (0)", "Beta (0)"]);
    assert.deepEqual(await storedSetting(page, "workspaces"), { Alpha: [], Beta: [] });
    const dots = await page.$$eval("#side .dot", (d) => d.map((x) => getComputedStyle(x).backgroundColor));
    assert.deepEqual(dots, ["rgb(122, 90, 245)", "rgb(224, 122, 47)"]);
  });

  test("rename moves the workspace to the end with its members and its new colour; delete asks nothing", async () => {
    await page.evaluate(() => localStorage.setItem("quarn.workspaces", JSON.stringify({ "my.work.space": ["/x", "/y"], Beta: [] })));
    await page.reload();
    await at(page, "home");
    await item("my.work.space").click({ button: "right" });
    assert.deepEqual(await menuItems(), ["Rename workspace", "Delete workspace (keeps files)"]);
    await choose("Rename workspace");
    assert.equal(await page.locator("#dlg h2").textContent(), "Rename workspace");
    assert.equal(await page.locator("#dlg p").count(), 0);
    const input = page.locator("#dlgIn");
    assert.deepEqual(await input.evaluate((i) => [i.value, i.selectionStart, i.selectionEnd]), ["my.work.space", 0, 7]);
    await answer("Gamma");
    assert.deepEqual(await storedSetting(page, "workspaces"), { Beta: [], Gamma: ["/x", "/y"] });
    await drawn(page);
    const dots = await page.$$eval("#side .dot", (d) => d.map((x) => getComputedStyle(x).backgroundColor));
    assert.deepEqual(dots, ["rgb(122, 90, 245)", "rgb(224, 122, 47)"]);
    assert.equal(await item("Gamma").locator(".cnt").textContent(), "2");

    await item("Beta").click({ button: "right" });
    await choose("Delete workspace");
    assert.equal(await page.locator("#modal").isVisible(), false);
    assert.deepEqual(await storedSetting(page, "workspaces"), { Gamma: ["/x", "/y"] });
  });

  test("a workspace item opens the workspace in the projects view", async () => {
    await newWorkspace("Tools");
    await item("Tools").click();
    await at(page, "Tools");
    assert.deepEqual(await crumbLabels(page), ["Workspaces", "Tools"]);
    assert.equal(await item("Tools").getAttribute("class"), "si on");
    assert.equal(await page.locator("#viewSeg button.on").textContent(), "Projects");
    assert.deepEqual(await storedSetting(page, "lastLoc"), { kind: "workspace", name: "Tools" });
  });
});

describe("connect over SSH", () => {
  test("the host, cleaned of a leading ssh, is added, kept and visited", async () => {
    await page.click("#addHost");
    assert.equal(await page.locator("#dlg h2").textContent(), "Connect over SSH");
    await answer("  ssh ana@dev-box ");
    await at(page, "⇄ ana@dev-box");
    assert.equal(await page.locator(".tab.on .tl").textContent(), "ana@dev-box:");
    assert.deepEqual(await storedSetting(page, "sshExtra"), ["ana@dev-box"]);
    await page.reload();
    await at(page, "home");
    const side = await sidebar();
    assert.equal(side.at(-1), "ana@dev-box");
  });
});

describe("the dialog and the menu", () => {
  test("while the dialog is open no binding acts, the backdrop does nothing, Escape cancels", async () => {
    await page.click("#newWs");
    await page.keyboard.press("Control+t");
    await page.keyboard.press("F5");
    await page.mouse.click(20, 780);
    assert.equal(await page.locator("#modal").isVisible(), true);
    assert.equal(await page.locator(".tab").count(), 1);
    await page.keyboard.type("Nope");
    await page.keyboard.press("Escape");
    assert.equal(await page.locator("#modal").isVisible(), false);
    assert.equal(await storedSetting(page, "workspaces"), null);
    // The bindings are back.
    await page.focus("#list");
    await page.keyboard.press("Control+t");
    await settled(page);
    assert.equal(await page.locator(".tab").count(), 2);
  });

  test("a menu opened near the bottom-right corner stays inside the window", async () => {
    await page.evaluate(() => {
      const side = document.getElementById("side");
      side.style.position = "fixed";
      side.style.inset = "auto 0 0 auto";
      side.style.width = "200px";
    });
    const box = await item("Desktop").boundingBox();
    await page.mouse.click(box.x + box.width - 2, box.y + box.height / 2, { button: "right" });
    const menu = await page.locator("#menu").boundingBox();
    const view = page.viewportSize();
    assert.ok(menu.x + menu.width <= view.width - 8 + 0.5, `right edge ${menu.x + menu.width}`);
    assert.ok(menu.y + menu.height <= view.height - 8 + 0.5, `bottom edge ${menu.y + menu.height}`);
    assert.ok(menu.width >= 240);
  });
});
