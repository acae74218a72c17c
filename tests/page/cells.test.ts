import { describe, expect, it } from "vitest";
import { entryRow, groupRow, projectCell, shortBranch } from "../../page/src/cells";
import type { Entry, ProjectInfo } from "../../page/src/types";
import { entry as anEntry } from "./entries";

/** The folder "app", unless told otherwise. */
const entry = (more: Partial<Entry> = {}): Entry => anEntry("app", { is_dir: true, ...more });

const info = (more: Partial<ProjectInfo> = {}): ProjectInfo => ({
  path: "/w/app",
  kind: "Rust",
  git: true,
  branch: "main",
  dirty: 0,
  last_commit: 0,
  remote: "origin",
  ahead: 0,
  ...more,
});

/** Markup as readable text: kind tags as [kind], the branch icon as ⎇, no folder or file icons. */
const text = (html: string) =>
  html
    .replace(/<span class="lang"[^>]*>([^<]*)<\/span>/g, "[$1]")
    .replace(/<svg class="i"[\s\S]*?<\/svg>/g, "⎇")
    .replace(/<svg[\s\S]*?<\/svg>/g, "")
    .replace(/<[^>]+>/g, "");

describe("branch names", () => {
  it.each([
    [null, "detached"],
    ["", "detached"],
    ["main", "main"],
    ["a".repeat(22), "a".repeat(22)],
    ["a".repeat(23), "a".repeat(21) + "…"],
    ["🙂".repeat(23), "🙂".repeat(21) + "…"],
  ])("%# %j: %j", (name, shown) => {
    expect(shortBranch(name)).toBe(shown);
  });
});

describe("the project cell", () => {
  it.each<[string, Partial<Entry>, ProjectInfo | undefined, string]>([
    ["a plain folder", {}, undefined, ""],
    ["a project without information", { project: "Node" }, undefined, "[Node]"],
    ["a clean repository", { project: "Rust" }, info(), "[Rust]⎇main ✓"],
    ["changes", { project: "Rust" }, info({ dirty: 7 }), "[Rust]⎇main ±7"],
    ["no remote", { project: "Rust" }, info({ remote: null }), "[Rust]⎇main ✓ ⚠"],
    ["behind its upstream", { project: "Rust" }, info({ behind: 3 }), "[Rust]⎇main ✓ 3 behind"],
    ["a detached head", { project: "Go" }, info({ branch: null, dirty: 2 }), "[Go]⎇detached ±2"],
    ["no git", { project: "Python" }, info({ git: false, branch: null, remote: null }), "[Python]"],
    ["markup in a branch name", { project: "Rust" }, info({ branch: "<b>x</b>" }), "[Rust]⎇&lt;b&gt;x&lt;/b&gt; ✓"],
    // git ran out of time or refused: the empty values are neither clean nor a missing remote.
    ["git did not answer", { project: "Rust" }, info({ branch: null, dirty: 0, remote: null, git_unknown: true }), "[Rust]git did not answer"],
    ["an answered record marked known", { project: "Rust" }, info({ git_unknown: false }), "[Rust]⎇main ✓"],
  ])("%s: %j", (_, more, projectInfo, shown) => {
    expect(text(projectCell(entry(more), projectInfo))).toBe(shown);
  });

  it("colours the kind tag and warns of a missing remote in its title", () => {
    const html = projectCell(entry({ project: ".NET" }), info({ remote: null }));
    expect(html).toContain('<span class="lang" style="--lc:#8f6fe0">.NET</span>');
    expect(html).toContain('<span class="bad" title="No remote: not backed up">⚠</span>');
  });
});

describe("rows", () => {
  const now = new Date(2024, 5, 15, 12, 0).getTime();
  const cells = (html: string) => [...html.matchAll(/<span class="c ([a-z ]+)">([\s\S]*?)<\/span>(?=<span class="c |<\/div>)/g)].map((m) => [m[1], text(m[2])]);

  it.each<[string, Partial<Entry>, { selected: boolean; cut: boolean; git?: string }, string]>([
    ["a file", { name: "a.txt", is_dir: false, ext: "txt", size: 2048 }, { selected: false, cut: false }, '<div class="row" data-i="4">'],
    ["a selected folder", {}, { selected: true, cut: false }, '<div class="row sel" data-i="4">'],
    ["a cut, selected file", { is_dir: false }, { selected: true, cut: true }, '<div class="row sel cut" data-i="4">'],
    ["a modified file in a repository", { is_dir: false }, { selected: false, cut: false, git: "M" }, '<div class="row" data-i="4" data-git="M">'],
    ["a folder holding changes", {}, { selected: false, cut: false, git: "•" }, '<div class="row" data-i="4" data-git="•">'],
  ])("%s opens with %j", (_, more, marks, start) => {
    expect(entryRow(entry(more), 4, marks, undefined, now).startsWith(start)).toBe(true);
  });

  it("puts the git letter after the name, with its tooltip", () => {
    const html = entryRow(entry({ name: "a.txt", is_dir: false }), 0, { selected: false, cut: false, git: "C" }, undefined, now);
    expect(html).toContain('<span class="t"><bdi>a.txt</bdi></span><span class="gs gc" title="Conflicted">C</span></span>');
  });

  it("shows a file's name, date, type and size, and a folder's empty size", () => {
    const modified = new Date(2023, 0, 2).getTime() / 1000;
    const file = entryRow(entry({ name: "a.txt", is_dir: false, ext: "txt", size: 2048, modified }), 0, { selected: false, cut: false }, undefined, now);
    expect(cells(file)).toEqual([
      ["nm", "a.txt"],
      ["pj", ""],
      ["md", new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric" }).format(modified * 1000)],
      ["ty", "TXT file"],
      ["sz", "2.0 KB"],
    ]);
    const folder = entryRow(entry({ project: "Rust" }), 0, { selected: false, cut: false }, info(), now);
    expect(cells(folder).map(([, t]) => t)).toEqual(["app", "[Rust]⎇main ✓", "—", "Rust project", ""]);
  });

  it("fades hidden names and escapes names from the disk", () => {
    const html = entryRow(entry({ name: '<i>"x"</i>', hidden: true }), 0, { selected: false, cut: false }, undefined, now);
    expect(html).toContain('<span class="c nm hid">');
    expect(html).toContain('<span class="t"><bdi>&lt;i&gt;&quot;x&quot;&lt;/i&gt;</bdi></span>');
  });

  it("writes a date heading as a row of its own", () => {
    expect(groupRow("This week")).toBe('<div class="row grp">This week</div>');
  });
});

describe("links", () => {
  const at = (name: string, link: Entry["link"]) => anEntry(name, { link });
  const row = (e: Entry) => entryRow(e, 0, { selected: false, cut: false }, undefined, 0);

  it("a link's row carries the link mark and its target in the name cell's tooltip", () => {
    const html = row(at("src", { target: "../real/src", folder: "/home/ana/real/src" }));
    expect(html).toContain('<span class="c nm" title="src → ../real/src">');
    expect(html).toContain('<span class="lnk" aria-label="link">↪</span>');
  });

  it("a link to a folder looks like a folder, any other link like a file", () => {
    const folderLike = row(at("src", { target: "/srv/src", folder: "/srv/src" }));
    const fileLike = row(at("notes.txt", { target: "nowhere", folder: null }));
    expect(folderLike).toContain(row(anEntry("plain", { is_dir: true })).match(/<svg[\s\S]*?<\/svg>/)![0]);
    expect(fileLike).toContain(row(anEntry("other.txt")).match(/<svg[\s\S]*?<\/svg>/)![0]);
  });

  it("a target that is markup stays text", () => {
    const html = row(at("x", { target: '"><img src=x onerror=alert(1)>', folder: null }));
    expect(html).not.toContain("<img");
    expect(html).toContain('title="x → &quot;&gt;&lt;img src=x onerror=alert(1)&gt;"');
  });

  it("an entry that is no link has neither", () => {
    for (const e of [anEntry("a.txt"), at("b.txt", null)]) {
      expect(row(e)).not.toContain("lnk");
      expect(row(e)).not.toContain("title=");
    }
  });
});
