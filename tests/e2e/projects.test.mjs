// The projects view against real repositories: cards and their meta lines,
// bands, the families band and "Make workspace", the mouse on cards, and the
// attention banners with their "Show" button in both views.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { makeRepo } from "./gitrepos.mjs";
import { at, drawn, holdInvoke, openQuarn, pageSuite, row, selectedNames, storedSetting } from "./harness.mjs";

const fillers = Object.fromEntries(Array.from({ length: 60 }, (_, i) => [`a-filler-${String(i).padStart(2, "0")}`, {}]));

/** The repositories and big files, made once, before the first page opens. */
let made = false;
function makeFixtures() {
  if (made) return;
  made = true;
  const work = path.join(suite.home, "work");
  const origins = path.join(suite.tree.root, "origins");
  makeRepo(path.join(work, "clean"), { remote: "bare", origins });
  makeRepo(path.join(work, "zz-dirty"), { remote: "bare", origins, dirty: 25 });
  makeRepo(path.join(work, "unpushed"), { remote: "bare", origins, ahead: 2 });
  makeRepo(path.join(work, "noremote"), {});
  makeRepo(path.join(work, "old-repo"), { remote: "bare", origins, days: 20 });
}

const suite = pageSuite(
  {
    home: {
      work: { "nogit-app": { "package.json": "{}", days: 3 }, "notes.txt": "x", ...fillers },
      active: { "web-app": { "package.json": "{}", days: 2 }, "webapp-admin": { "package.json": "{}", days: 100 }, "stale-tool": { "go.mod": "", days: 200 } },
      dormant: { "web-app": { "package.json": "{}", days: 90 }, "webapp-admin": { "package.json": "{}", days: 100 } },
      none: { "plain": {}, "a.txt": "a" },
      // More cards than a first screen: the rest arrive in later tasks.
      many: Object.fromEntries(Array.from({ length: 400 }, (_, i) => [`p${i}`, { "package.json": "{}", days: [2, 30, 90][i % 3] }])),
    },
  },
  {
    open: async ({ browser, host, home }) => {
      makeFixtures();
      const page = await openQuarn(browser, host, { storage: { lastLoc: { kind: "local", path: path.join(home, "work") } } });
      await at(page, "work");
      return page;
    },
  },
);


let page;
beforeEach(() => {
  ({ page } = suite);
});

async function projectsView() {
  await page.locator('#viewSeg [data-view="projects"]').click();
  await drawn(page);
}

/** The view as lines: headings, "card: kind | meta pieces as class:text", family rows. */
async function view() {
  await drawn(page);
  return page.$$eval("#projects .bh, #projects .pc, #projects .fam, #projects .pempty", (nodes) =>
    nodes.map((n) => {
      if (n.classList.contains("bh") || n.classList.contains("pempty")) return n.textContent;
      if (n.classList.contains("fam")) return `family ${n.querySelector(".fn").textContent}: ${n.querySelector(".fm").textContent} [${n.querySelector("button").textContent}]`;
      const meta = [...n.querySelectorAll(".pm > span")].map((s) => `${s.className}:${s.textContent}`);
      return `${n.querySelector(".pn").textContent} ${n.querySelector(".lang").textContent}${n.classList.contains("sel") ? " *" : ""} | ${meta.join(" ")}`;
    }),
  );
}

const card = (name) => page.locator("#projects .pc", { has: page.locator(".pn", { hasText: new RegExp(`^${name}$`) }) });
const banners = async () => {
  await drawn(page);
  return page.$$eval("#attn > .a", (nodes) => nodes.map((n) => `${n.className}: ${n.textContent}`));
};

describe("cards", () => {
  test("bands, counts and the meta line of each repository state", async () => {
    await projectsView();
    const lines = await view();
    assert.deepEqual(lines.filter((l) => !l.includes(" | ")), ["Active · last 15 days · 5", "Warm · 16–60 days · 1"]);
    // Newest first: the folder touched three days ago closes the active band.
    assert.equal(lines[5], "nogit-app Node | nogit:no git age:3d ago");
    assert.equal(lines[7], "old-repo Rust | br:main clean:clean age:20d ago");
    const byName = Object.fromEntries(lines.filter((l) => l.includes(" | ")).map((l) => [l.split(" ")[0], l]));
    assert.equal(byName.clean, "clean Rust | br:main clean:clean age:today");
    assert.equal(byName["zz-dirty"], "zz-dirty Rust | br:main dirty:25 changed age:today");
    assert.equal(byName.unpushed, "unpushed Rust | br:main clean:clean dirty:2 unpushed age:today");
    assert.equal(byName.noremote, "noremote Rust | br:main clean:clean bad:no remote age:today");
    assert.equal(byName["nogit-app"], "nogit-app Node | nogit:no git age:3d ago");
    // The kind colour paints the bar; the path rides on the card.
    assert.equal(await card("clean").getAttribute("data-path"), path.join(suite.home, "work", "clean"));
    assert.match(await card("clean").getAttribute("style"), /--lc:#dea584/);
    assert.match(await card("nogit-app").getAttribute("style"), /--lc:#e8c547/);
  });

  test("before the git state arrives, the view says it waits instead of showing every card as no git and today", async () => {
    await projectsView();
    const { asked, release } = await holdInvoke(page, (body) => body.cmd === "project_info");
    await page.keyboard.press("F5");
    await asked;
    await drawn(page);
    assert.deepEqual(await view(), ["Reading the git state of 6 projects…"]);
    release();
    await page.waitForFunction(() => document.querySelectorAll("#projects .pc").length === 6);
    const lines = await view();
    assert.deepEqual(lines.filter((l) => !l.includes(" | ")), ["Active · last 15 days · 5", "Warm · 16–60 days · 1"]);
    await page.unroute("**/__quarn/invoke");
  });

  test("no project folder: only the empty text", async () => {
    await page.evaluate((p) => localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: p })), path.join(suite.home, "none"));
    await page.reload();
    await at(page, "none");
    await projectsView();
    assert.deepEqual(await view(), ["No projects detected in this folder. Quarn looks for .git, package.json, Cargo.toml, .sln and similar."]);
  });

  test("click selects alone, Ctrl+click adds and removes, right-click selects before its menu, double-click opens", async () => {
    await projectsView();
    await card("clean").click();
    await card("noremote").click({ modifiers: ["Control"] });
    await drawn(page);
    assert.deepEqual(await page.$$eval("#projects .pc.sel .pn", (n) => n.map((x) => x.textContent).sort()), ["clean", "noremote"]);
    assert.match(await page.locator("#preview").textContent(), /2 items selected/);
    await card("clean").click({ modifiers: ["Control"] });
    await drawn(page);
    assert.deepEqual(await page.$$eval("#projects .pc.sel .pn", (n) => n.map((x) => x.textContent)), ["noremote"]);

    await card("unpushed").click({ button: "right" });
    await drawn(page);
    assert.deepEqual(await page.$$eval("#projects .pc.sel .pn", (n) => n.map((x) => x.textContent)), ["unpushed"]);
    // The menu shows once it knows the applications for the selected folder.
    await page.waitForSelector("#menu:not(.hidden)");
    assert.ok((await page.$$eval("#menu button", (b) => b.map((x) => x.textContent))).includes("Add to new workspace…"));
    await page.keyboard.press("Escape");
    await page.mouse.click(5, 5);

    await card("clean").dblclick();
    await at(page, "clean");
  });
});

describe("families", () => {
  async function openAt(folder) {
    await page.evaluate((p) => localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: p })), path.join(suite.home, folder));
    await page.reload();
    await at(page, folder);
    await projectsView();
  }

  test("after the active band when there are active projects, first without", async () => {
    await openAt("active");
    assert.deepEqual((await view()).filter((l) => !l.includes(" | ")), [
      "Active · last 15 days · 1",
      "Families · suggested groups",
      "family web-app: 2 folders · web-app, webapp-admin [Make workspace]",
      "Dormant · 60+ days · 2",
    ]);
    await openAt("dormant");
    assert.deepEqual((await view()).filter((l) => !l.includes(" | ")), [
      "Families · suggested groups",
      "family web-app: 2 folders · web-app, webapp-admin [Make workspace]",
      "Dormant · 60+ days · 2",
    ]);
  });

  test('"Make workspace" makes it, says so, and stops offering the family', async () => {
    await openAt("active");
    await page.locator("#projects .fam button").click();
    await drawn(page);
    assert.equal(await page.locator("#toast").textContent(), "Added 2 to web-app");
    assert.deepEqual(await storedSetting(page, "workspaces"), {
      "web-app": [path.join(suite.home, "active", "web-app"), path.join(suite.home, "active", "webapp-admin")],
    });
    assert.ok((await page.$$eval("#side .si .lb", (n) => n.map((x) => x.textContent))).includes("web-app"));
    assert.equal(await page.locator("#projects .fam").count(), 0);

    // A workspace opens in the projects view, with its members as cards;
    // members outside git have no time of their own there.
    await page.locator('#viewSeg [data-view="files"]').click();
    await page.locator("#side .si", { has: page.locator(".lb", { hasText: /^web-app$/ }) }).click();
    await at(page, "web-app");
    assert.equal(await page.locator('#viewSeg [data-view="projects"]').getAttribute("class"), "on");
    assert.deepEqual((await view()).map((l) => l.split(" |")[0]), ["Dormant · 60+ days · 2", "web-app Node", "webapp-admin Node"]);
  });
});

describe("a folder of many projects", () => {
  /**
   * Waits until every card is there and the view has been still for a
   * moment (project information arriving late draws it again), and answers
   * the grids as they were then.
   */
  const complete = async () => {
    await page.evaluate(() => {
      window.__cardsChanged = performance.now();
      new MutationObserver(() => (window.__cardsChanged = performance.now())).observe(document.getElementById("projects"), {
        childList: true,
        subtree: true,
      });
    });
    const handle = await page.waitForFunction(() => {
      const counted = [...document.querySelectorAll("#projects .bh")].reduce((n, h) => n + (Number(h.textContent.split(" · ").at(-1)) || 0), 0);
      if (counted !== 400 || document.querySelectorAll("#projects .pc").length !== 400) return false;
      if (performance.now() - window.__cardsChanged < 500) return false;
      return [...document.querySelectorAll("#projects .band:not(.fams)")].map((b) => [
        Number(b.querySelector(".bh").textContent.split(" · ").at(-1)),
        [...b.querySelectorAll(".pc .pn")].map((n) => n.textContent),
      ]);
    });
    return handle.jsonValue();
  };

  beforeEach(async () => {
    await page.evaluate((p) => localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: p })), path.join(suite.home, "many"));
    await page.reload();
    await at(page, "many");
  });

  test("every card arrives once, in its band, below the first screen too", async () => {
    await projectsView();
    const bands = await complete();
    assert.deepEqual(bands.map(([count, names]) => [count, names.length]), [[134, 134], [133, 133], [133, 133]]);
    const names = bands.flatMap(([, n]) => n);
    assert.equal(new Set(names).size, 400);
    bands.forEach(([, n], band) => assert.ok(n.every((name) => Number(name.slice(1)) % 3 === band), `band ${band} holds only its own cards`));
  });

  test("leaving the view while cards still arrive, then coming back, shows them all", async () => {
    // Until the git state is in, the view says it is waiting and draws no
    // card: this starts once it is in, with the files view still shown.
    const answered = page.waitForResponse((r) => r.url().includes("/__quarn/invoke") && r.request().postData()?.includes('"project_info"'));
    await page.reload();
    await at(page, "many");
    await answered;
    await drawn(page);
    // The view is left in the frame that drew its first screen, before any
    // later card is added.
    const firstScreen = await page.evaluate(
      () =>
        new Promise((done) => {
          document.querySelector('#viewSeg [data-view="projects"]').click();
          requestAnimationFrame(() => {
            const drawnNow = document.querySelectorAll("#projects .pc").length;
            document.querySelector('#viewSeg [data-view="files"]').click();
            done(drawnNow);
          });
        }),
    );
    assert.ok(firstScreen > 0 && firstScreen < 400, `the first frame drew ${firstScreen} cards`);
    await drawn(page);
    await projectsView();
    assert.equal(new Set((await complete()).flatMap(([, n]) => n)).size, 400);
  });

  test("drawn again while scrolled down, the view keeps its place", async () => {
    await projectsView();
    await complete();
    // The first card in view and how far below the view's top it is.
    const inView = () =>
      page.evaluate(() => {
        const box = document.getElementById("projects");
        const top = box.getBoundingClientRect().top;
        const card = [...box.querySelectorAll(".pc")].find((c) => c.getBoundingClientRect().bottom > top);
        return [card.querySelector(".pn").textContent, Math.round(card.getBoundingClientRect().top - top)];
      });
    await page.locator("#projects").evaluate((b) => (b.scrollTop = b.scrollHeight));
    await drawn(page);
    const before = await inView();
    assert.ok(Number(before[0].slice(1)) % 3 === 2, `the dormant band's last cards are in view: ${before}`);
    // A filter that keeps every card draws the view again.
    await page.evaluate(() => {
      const filter = document.getElementById("filter");
      filter.value = " ";
      filter.dispatchEvent(new Event("input"));
    });
    await drawn(page);
    // Still among the dormant band's last cards, not thrown back to the top.
    // Cards out of view are sized by estimate until drawn, so the view may
    // settle a few rows off the card it showed.
    const after = await inView();
    assert.ok(Number(after[0].slice(1)) % 3 === 2, `${before} then ${after}`);
    assert.ok((await page.locator("#projects").evaluate((b) => b.scrollTop)) > 2000, "still scrolled down");
  });

  test("a card selected while the rest arrive keeps its mark, and later cards show theirs", async () => {
    await projectsView();
    await card("p0").click();
    await page.keyboard.down("Control");
    await card("p3").click();
    await page.keyboard.up("Control");
    await complete();
    assert.deepEqual((await page.$$eval("#projects .pc.sel .pn", (n) => n.map((x) => x.textContent))).sort(), ["p0", "p3"]);
  });
});

describe("attention banners", () => {
  test("critical, no remote and unpushed, in both views", async () => {
    const expected = [
      "a c: zz-dirty: 25 uncommitted changesShow",
      "a: noremote has no remote and aren't backed up",
      "a: 1 repo has unpushed commits",
    ];
    assert.deepEqual(await banners(), expected);
    await projectsView();
    assert.deepEqual(await banners(), expected);
  });

  test('"Show" selects the folder alone and scrolls its row into view', async () => {
    await row(page, "a-filler-00").click();
    assert.equal(await page.locator("#list").evaluate((l) => l.scrollTop), 0);
    await page.locator("#attn .show").click();
    assert.deepEqual(await selectedNames(page), ["zz-dirty"]);
    const box = await row(page, "zz-dirty").boundingBox();
    const list = await page.locator("#list").boundingBox();
    assert.ok(box.y >= list.y && box.y + box.height <= list.y + list.height + 0.5, "the row is inside the list's view");
  });

  test("an SSH location shows no banners, even coming from a folder that has them", async () => {
    assert.equal((await banners()).length, 3);
    // The remote listing is answered on its way: a dirty-looking project
    // folder, whose state, if the page asked for it, would say 40 changes.
    const asked = [];
    await page.route("**/__quarn/invoke", (route) => {
      const { cmd, args } = JSON.parse(route.request().postData());
      asked.push(cmd);
      if (cmd === "ssh_list") {
        const entry = { name: "api", path: "/srv/api", is_dir: true, size: 0, modified: 0, created: 0, ext: "", hidden: false, project: "Git" };
        return route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: { cwd: "/srv", entries: [entry] } }) });
      }
      if (cmd === "project_info") {
        const info = args.paths.map((p) => ({ path: p, kind: "Git", git: true, branch: "main", dirty: 40, last_commit: 0, remote: null, ahead: 3 }));
        return route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: info }) });
      }
      return route.continue();
    });
    await page.locator("#list").focus();
    await page.keyboard.press("Control+l");
    await page.keyboard.type("box:/srv");
    await page.keyboard.press("Enter");
    await at(page, "srv");
    assert.deepEqual(await banners(), []);
    assert.equal(await page.locator("#attn").evaluate((n) => n.getBoundingClientRect().height), 0);
    await projectsView();
    assert.deepEqual(await banners(), []);
    assert.ok(asked.includes("ssh_list"));
    // A remote path probed here would describe whatever local folder has that path.
    assert.ok(!asked.includes("project_info"), "no local probe of remote paths");
    await page.unroute("**/__quarn/invoke");
  });

  test("a folder without projects has no banners and takes no space", async () => {
    await page.evaluate((p) => localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "local", path: p })), path.join(suite.home, "none"));
    await page.reload();
    await at(page, "none");
    assert.deepEqual(await banners(), []);
    assert.equal(await page.locator("#attn").evaluate((n) => n.getBoundingClientRect().height), 0);
  });
});
