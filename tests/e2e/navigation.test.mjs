// Start-up, navigation and history, breadcrumbs and the path entry, a failed
// listing, and settings that survive a reload of the page: the real page
// against the real dev host, on a fixture home folder.
import assert from "node:assert/strict";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";
import { at, crumbLabels, drawn, holdInvoke, pageSuite, row, rowNames, settled, storedSetting } from "./harness.mjs";

const suite = pageSuite({
    home: {
      Desktop: {},
      Documents: {},
      empty: {},
      work: { alpha: { "inner.txt": "x" }, beta: {}, "file2.txt": "2", "file10.txt": "10", "notes.md": "n" },
      '<b>bold<b> & "q"': "markup",
    },
  });
let home;
let page;
beforeEach(() => {
  ({ home, page } = suite);
});

const backEnabled = async () => {
  await drawn(page);
  return page.evaluate(() => [!document.getElementById("back").disabled, !document.getElementById("fwd").disabled]);
};

describe("start-up", () => {
  test("shows the home folder, marks Home current and focuses the list", async () => {
    assert.deepEqual(await rowNames(page), ["Desktop", "Documents", "empty", "work", '<b>bold<b> & "q"']);
    assert.deepEqual(await crumbLabels(page), ["/", ...home.split("/").filter(Boolean)]);
    assert.equal(await page.locator("#side .si.on .lb").textContent(), "Home");
    assert.equal(await page.evaluate(() => document.activeElement.id), "list");
    assert.equal(await page.locator(".tab.on .tl").textContent(), "home");
    assert.deepEqual(await backEnabled(), [false, false]);
  });

  test("the toolbar's buttons, the crumbs and the sidebar's buttons name their action and its keys", async () => {
    const titles = await page.evaluate(() =>
      ["back", "fwd", "up", "refresh", "crumbs", "addTab", "newWs", "addHost"].map((id) => document.getElementById(id).title),
    );
    assert.deepEqual(titles, [
      "Back (Alt+←)",
      "Forward (Alt+→)",
      "Up (Alt+↑)",
      "Refresh (F5)",
      "Click to type a path (Ctrl+L)",
      "New tab (Ctrl+T)",
      "New workspace",
      "Connect to an SSH host",
    ]);
  });

  test("names from the disk are shown as text, never as markup", async () => {
    const cell = row(page, '<b>bold<b> & "q"').locator(".t");
    assert.equal(await cell.textContent(), '<b>bold<b> & "q"');
    assert.equal(await page.locator("#rows b").count(), 0);
  });

  const restored = [
    ["a local folder", () => ({ kind: "local", path: path.join(home, "work") }), "work"],
    ["never an SSH location", () => ({ kind: "ssh", host: "dev-box", path: "/srv" }), "home"],
    ["not a workspace that is gone", () => ({ kind: "workspace", name: "Gone" }), "home"],
  ];
  for (const [label, lastLoc, shown] of restored) {
    test(`restores the last location: ${label}`, async () => {
      await page.evaluate((loc) => localStorage.setItem("quarn.lastLoc", JSON.stringify(loc)), lastLoc());
      await page.reload();
      await at(page, shown);
    });
  }

  test("restores a workspace that still exists, in the projects view", async () => {
    await page.evaluate((member) => {
      localStorage.setItem("quarn.workspaces", JSON.stringify({ Tools: [member] }));
      localStorage.setItem("quarn.lastLoc", JSON.stringify({ kind: "workspace", name: "Tools" }));
    }, path.join(home, "work"));
    await page.reload();
    await at(page, "Tools");
    assert.deepEqual(await crumbLabels(page), ["Workspaces", "Tools"]);
    assert.equal(await page.locator("#viewSeg button.on").textContent(), "Projects");
    assert.equal(await page.locator("#list").isVisible(), false);
  });

  test("a failed start-up list shows its red notice and the page still works", async () => {
    // The replies of openers and ssh_hosts are replaced on their way (one
    // fails, one is empty, so only one notice can show); the rest is real.
    const replies = { ssh_hosts: { err: "ssh_hosts broke for this test" }, openers: { ok: [] } };
    await page.route("**/__quarn/invoke", (route) => {
      const reply = replies[JSON.parse(route.request().postData()).cmd];
      return reply ? route.fulfill({ contentType: "application/json", body: JSON.stringify(reply) }) : route.continue();
    });
    await page.reload();
    await at(page, "home");
    const toast = page.locator("#toast");
    assert.equal(await toast.textContent(), "ssh_hosts broke for this test");
    assert.equal(await toast.getAttribute("class"), "toast err");
    assert.equal(await page.locator("#side .none", { hasText: "Hosts from ~/.ssh/config show here" }).count(), 1);
    await row(page, "work").dblclick();
    await at(page, "work");
    await page.unroute("**/__quarn/invoke");
  });
});

describe("navigation and history", () => {
  test("a double-click opens a folder; Back, Forward and Up walk the history", async () => {
    await row(page, "work").dblclick();
    await at(page, "work");
    assert.deepEqual(await rowNames(page), ["alpha", "beta", "file2.txt", "file10.txt", "notes.md"]);
    assert.deepEqual(await storedSetting(page, "lastLoc"), { kind: "local", path: path.join(home, "work") });
    await row(page, "alpha").dblclick();
    await at(page, "alpha");
    assert.deepEqual(await backEnabled(), [true, false]);

    await page.click("#back");
    await at(page, "work");
    assert.deepEqual(await backEnabled(), [true, true]);
    await page.keyboard.press("Alt+ArrowLeft");
    await at(page, "home");
    assert.deepEqual(await backEnabled(), [false, true]);
    await page.click("#fwd");
    await at(page, "work");
    await page.keyboard.press("Alt+ArrowRight");
    await at(page, "alpha");
    assert.deepEqual(await backEnabled(), [true, false]);

    await page.click("#up");
    await at(page, "work");
    await page.keyboard.press("Backspace");
    await at(page, "home");
    // Up is a navigation: it went onto the history.
    await page.click("#back");
    await at(page, "work");
  });

  test("going to the place already shown adds no history, keeps Forward, clears selection and filter", async () => {
    await row(page, "work").dblclick();
    await at(page, "work");
    await page.click("#back");
    await at(page, "home");
    await row(page, "Desktop").click();
    await page.fill("#filter", "e");
    await page.locator("#crumbs .crumb.last").click();
    await settled(page);
    assert.equal(await page.inputValue("#filter"), "");
    assert.equal(await page.locator("#rows .row.sel").count(), 0);
    assert.deepEqual(await backEnabled(), [false, true]);
    await page.click("#fwd");
    await at(page, "work");
  });

  test("a click on the active sidebar item reloads and shows new files", async () => {
    const { writeFile, rm } = await import("node:fs/promises");
    await writeFile(path.join(home, "fresh.txt"), "new");
    try {
      await page.locator("#side .si.on").click();
      await page.waitForFunction(() => [...document.querySelectorAll("#rows .t")].some((t) => t.textContent === "fresh.txt"));
      assert.deepEqual(await backEnabled(), [false, false]);
    } finally {
      await rm(path.join(home, "fresh.txt"));
    }
  });
});

describe("breadcrumbs and the path entry", () => {
  test("a crumb leads to its folder", async () => {
    await row(page, "work").dblclick();
    await at(page, "work");
    await row(page, "alpha").dblclick();
    await at(page, "alpha");
    await page.locator("#crumbs .crumb", { hasText: /^home$/ }).click();
    await at(page, "home");
    await page.locator("#crumbs .crumb", { hasText: /^\/$/ }).click();
    await at(page, "/");
  });

  test("the path entry opens with the path selected; Escape closes it without moving", async () => {
    await page.locator("#crumbs .fill").click();
    const entry = page.locator("#pathInput");
    assert.equal(await entry.isVisible(), true);
    assert.equal(await page.locator("#crumbs").isVisible(), false);
    assert.equal(await entry.inputValue(), home);
    assert.deepEqual(await entry.evaluate((i) => [i.selectionStart, i.selectionEnd, document.activeElement === i]), [0, home.length, true]);
    await page.keyboard.press("Escape");
    assert.equal(await entry.isVisible(), false);
    assert.equal(await page.locator("#crumbs").isVisible(), true);
    assert.equal(await page.locator("#crumbs .crumb.last").textContent(), "home");
  });

  const typed = [
    ["a quoted path", () => `"${path.join(home, "work")}"`, "work"],
    ["~ and a folder", () => "~/work/alpha", "alpha"],
    ["$HOME", () => "$HOME", "home"],
    ["$HOME and a folder", () => "  $HOME/empty  ", "empty"],
  ];
  for (const [label, text, shown] of typed) {
    test(`Ctrl+L and Enter navigate: ${label}`, async () => {
      if (shown === "home") {
        await row(page, "work").dblclick();
        await at(page, "work");
      }
      await page.keyboard.press("Control+l");
      await page.keyboard.type(text());
      await page.keyboard.press("Enter");
      await at(page, shown);
      assert.equal(await page.locator("#pathInput").isVisible(), false);
    });
  }

  test("an empty folder says so", async () => {
    await row(page, "empty").dblclick();
    await at(page, "empty");
    assert.equal(await page.locator("#empty").textContent(), "This folder is empty.");
    assert.equal(await page.locator("#empty").isVisible(), true);
    // The items only: the probe's update offer may have added its button by now.
    assert.deepEqual(await page.$$eval("#status span", (items) => items.map((i) => i.textContent)), ["0 items"]);
  });

  test("a typed path that cannot be listed says so and keeps the current folder, with no history", async () => {
    const missing = path.join(home, "no-such-folder");
    const lastLoc = await storedSetting(page, "lastLoc");
    await page.keyboard.press("Control+l");
    await page.keyboard.insertText(missing);
    await page.keyboard.press("Enter");
    const toast = page.locator("#toast");
    await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
    assert.equal(await toast.textContent(), `Can't open ${missing}: No such file or directory (os error 2)`);
    assert.equal(await toast.getAttribute("class"), "toast err");
    await at(page, "home");
    assert.equal((await rowNames(page)).length, 5);
    assert.deepEqual(await backEnabled(), [false, false]);
    // What start-up goes back to is still where the window is.
    assert.ok([lastLoc?.path, "", home].includes((await storedSetting(page, "lastLoc"))?.path), JSON.stringify(await storedSetting(page, "lastLoc")));
    assert.equal(await page.locator(".tab.on .tl").textContent(), "home");
  });

  const refusals = [
    ["trash:", /^Quarn can't open trash: addresses\./],
    ["trash:///", /^Quarn can't open trash: addresses\./],
    ["smb://server/share", /^Quarn can't open smb: addresses\./],
    ["file://otherhost/srv/x", /names a file on the computer “otherhost”/],
    ["file:///srv/a%00b", /NUL character/],
    ["file:///srv/a%2Fb", /escaped separator/],
    ["work/alpha", /is not a full path; start it with \/ or ~\.$/],
    ["~root", /another user's home folder/],
  ];
  for (const [text, said] of refusals) {
    test(`the path entry refuses ${JSON.stringify(text)} with a notice and stays`, async () => {
      // Nothing is listed for the text: no SSH host "trash", no folder of that name.
      const asked = [];
      page.on("request", (r) => {
        if (r.url().includes("/__quarn/invoke")) asked.push(JSON.parse(r.postData() ?? "{}").cmd);
      });
      await page.keyboard.press("Control+l");
      await page.keyboard.insertText(text);
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
      assert.match(await page.locator("#toast").textContent(), said);
      assert.equal(await page.locator("#toast").getAttribute("class"), "toast err");
      await at(page, "home");
      assert.deepEqual(asked.filter((c) => c === "list_dir" || c === "ssh_list"), []);
      assert.deepEqual(await backEnabled(), [false, false]);
    });
  }

  const addresses = [
    ["a file:// address", () => "file://" + path.join(home, "work", "alpha").split("/").map(encodeURIComponent).join("/"), "alpha"],
    // Every byte of every name escaped.
    ["a file:// address written in escapes", () => "file://" + path.join(home, "work").replace(/[^/]/g, (c) => "%" + c.charCodeAt(0).toString(16).padStart(2, "0")), "work"],
    ["file://localhost and ..", () => `file://localhost${home}/work/alpha/../beta/`, "beta"],
    ["~ alone", () => "~", "home"],
  ];
  for (const [label, text, shown] of addresses) {
    test(`the path entry goes to ${label}`, async () => {
      if (shown === "home" || shown === "work") {
        await row(page, shown === "work" ? "empty" : "work").dblclick();
        await at(page, shown === "work" ? "empty" : "work");
      }
      await page.keyboard.press("Control+l");
      await page.keyboard.insertText(text());
      await page.keyboard.press("Enter");
      await at(page, shown);
      assert.equal(await page.locator("#toast").getAttribute("class").then((c) => c?.includes("err") ?? false), false);
    });
  }

  test("a long file:// address leads to its folder's listing error, not to a frozen page", async () => {
    const long = "file://" + home + "/" + "x/".repeat(3000);
    await page.keyboard.press("Control+l");
    await page.keyboard.insertText(long);
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("toast").textContent !== "");
    assert.match(await page.locator("#toast").textContent(), /^Can't open /);
    await at(page, "home");
  });
});

describe("a slow listing", () => {
  /** Holds the page's list_dir requests for `folder` until released. */
  const holdListing = (folder) => holdInvoke(page, (body) => body.cmd === "list_dir" && body.args?.path === folder);

  test("shows none of the old folder's rows, and nothing acts on them until the new listing arrives", async () => {
    const work = path.join(home, "work");
    const held = await holdListing(work);
    await row(page, "work").dblclick();
    await held.asked;
    await drawn(page);
    // The window names the new folder...
    assert.equal(await page.locator("#crumbs .crumb.last").textContent(), "work");
    assert.equal(await page.locator(".tab.on .tl").textContent(), "work");
    // ...and shows nothing of the old one, which no key can then reach.
    assert.deepEqual(await rowNames(page), []);
    assert.equal(await page.locator("#empty").isVisible(), false);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Delete");
    await drawn(page);
    assert.equal(await page.locator("#modal").isVisible(), false);
    assert.match(await page.locator("#status").textContent(), /Loading…/);
    assert.equal(await page.locator("#preview .pvpath").textContent(), work);
    held.release();
    await at(page, "work");
    assert.deepEqual(await rowNames(page), ["alpha", "beta", "file2.txt", "file10.txt", "notes.md"]);
    // Delete acts on the folder the window names.
    await row(page, "notes.md").click();
    await page.keyboard.press("Delete");
    await page.locator("#modal").waitFor();
    assert.match(await page.locator("#modal").textContent(), /notes\.md/);
    await page.keyboard.press("Escape");
  });

  test("a refresh of the same folder keeps its rows while it lists", async () => {
    const held = await holdListing(home);
    await page.keyboard.press("F5");
    await held.asked;
    await drawn(page);
    assert.equal((await rowNames(page)).length, 5);
    held.release();
    await settled(page);
  });
});

describe("settings", () => {
  test("survive a reload of the page", async () => {
    await page.check("#showHidden");
    await page.uncheck("#foldersFirst");
    await page.check("#groupDate");
    await page.locator('#thead [data-key="modified"]').click();
    await page.locator('#thead [data-key="name"]').click({ modifiers: ["Shift"] });
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.started === "1");
    assert.deepEqual(
      await page.evaluate(() => ["groupDate", "showHidden", "foldersFirst"].map((id) => document.getElementById(id).checked)),
      [true, true, false],
    );
    assert.deepEqual(await page.$$eval("#thead button", (b) => b.map((x) => x.textContent)), [
      "Name ↑2", "Project / Git", "Modified ↓1", "Type", "Size",
    ]);
    assert.deepEqual(await storedSetting(page, "sorts"), [{ key: "modified", dir: -1 }, { key: "name", dir: 1 }]);
    assert.deepEqual(
      await Promise.all(["hidden", "foldersFirst", "groupDate"].map((k) => storedSetting(page, k))),
      [true, false, true],
    );
  });

  test("unreadable stored values fall back to their defaults", async () => {
    await page.evaluate(() => {
      localStorage.setItem("quarn.sorts", "[{broken");
      localStorage.setItem("quarn.foldersFirst", '"yes"');
      localStorage.setItem("quarn.lastLoc", '{"kind":"moon"}');
    });
    await page.reload();
    await at(page, "home");
    assert.equal(await page.isChecked("#foldersFirst"), true);
    assert.equal(await page.locator("#thead button.s").textContent(), "Name ↑");
    assert.deepEqual(page.errors, []);
  });
});

describe("links", () => {
  let links;
  beforeEach(async () => {
    const { mkdirSync, symlinkSync, existsSync } = await import("node:fs");
    const { execFileSync } = await import("node:child_process");
    links = path.join(path.dirname(home), "links");
    if (existsSync(links)) return;
    mkdirSync(links);
    symlinkSync(path.join(home, "work"), path.join(links, "to-work"));
    symlinkSync("../home/work/alpha", path.join(links, "to-alpha"));
    symlinkSync("nowhere", path.join(links, "dangling"));
    symlinkSync("loop-b", path.join(links, "loop-a"));
    symlinkSync("loop-a", path.join(links, "loop-b"));
    execFileSync("mkfifo", [path.join(links, "fifo")]);
    symlinkSync("fifo", path.join(links, "to-fifo"));
    symlinkSync('"><img src=x onerror="document.title=1">', path.join(links, "markup"));
  });

  async function goToLinks() {
    await page.keyboard.press("Control+l");
    await page.keyboard.insertText(links);
    await page.keyboard.press("Enter");
    await at(page, "links");
  }
  const tip = (name) => row(page, name).locator(".nm").getAttribute("title");

  test("a link shows its mark and its target in the tooltip and the pane", async () => {
    await goToLinks();
    for (const [name, target] of [["to-work", path.join(home, "work")], ["to-alpha", "../home/work/alpha"], ["dangling", "nowhere"], ["loop-a", "loop-b"], ["to-fifo", "fifo"]]) {
      assert.equal(await row(page, name).locator(".lnk").count(), 1, name);
      assert.equal(await tip(name), `${name} → ${target}`);
    }
    assert.equal(await row(page, "fifo").locator(".lnk").count(), 0);
    assert.equal(await row(page, "fifo").locator(".nm").getAttribute("title"), null);
    assert.equal(await page.locator("#rows img").count(), 0);

    await row(page, "to-alpha").click();
    await drawn(page);
    const details = await page.$$eval("#pvkv > span", (s) => s.map((x) => x.textContent));
    assert.deepEqual(details.slice(0, 4), ["Type", "Link to a folder", "Link to", "../home/work/alpha"]);
    await row(page, "dangling").click();
    await drawn(page);
    const dangling = await page.$$eval("#pvkv > span", (s) => s.map((x) => x.textContent));
    assert.deepEqual(dangling.slice(0, 4), ["Type", "Link", "Link to", "nowhere"]);
    // A link is never previewed as text: its target may be a pipe or nothing.
    await row(page, "to-fifo").click();
    await drawn(page);
    assert.equal(await page.locator("#preview pre").count(), 0);
    assert.equal(await page.locator("#toast.err").count(), 0);
  });

  test("Enter and a double-click on a link to a folder open the folder it leads to", async () => {
    await goToLinks();
    await row(page, "to-alpha").click();
    await page.keyboard.press("Enter");
    await at(page, "alpha");
    assert.deepEqual(await crumbLabels(page), ["/", ...path.join(home, "work", "alpha").split("/").filter(Boolean)]);
    assert.deepEqual(await rowNames(page), ["inner.txt"]);
    await page.click("#back");
    await at(page, "links");
    await row(page, "to-work").dblclick();
    await at(page, "work");
    assert.deepEqual(await rowNames(page), ["alpha", "beta", "file2.txt", "file10.txt", "notes.md"]);
  });
});
