import { describe, expect, it } from "vitest";
import { attentionBanners, bannerMarkup } from "../../page/src/banners";
import { posixPaths } from "../../page/src/paths";
import type { ProjectInfo } from "../../page/src/types";

const rec = (name: string, more: Partial<ProjectInfo> = {}): ProjectInfo => ({
  path: "/w/" + name,
  kind: "Rust",
  git: true,
  branch: "main",
  dirty: 0,
  last_commit: 0,
  remote: "origin",
  ahead: 0,
  ...more,
});

const texts = (infos: ProjectInfo[]) =>
  attentionBanners(infos, posixPaths.baseName).map((b) => `${b.critical ? "! " : ""}${b.text}${b.bold ? `[${b.bold}]` : ""}${b.show ? ` → ${b.show}` : ""}`);

describe("attention banners", () => {
  it.each<[string, ProjectInfo[], string[]]>([
    ["nothing to say", [rec("a"), rec("b", { dirty: 19 })], []],
    ["exactly 20 changes are critical, 19 are not", [rec("a", { dirty: 19 }), rec("b", { dirty: 20 })], ["! b: [20 uncommitted changes] → /w/b"]],
    [
      "the two largest of three, largest first",
      [rec("a", { dirty: 25 }), rec("b", { dirty: 90 }), rec("c", { dirty: 40 })],
      ["! b: [90 uncommitted changes] → /w/b", "! c: [40 uncommitted changes] → /w/c"],
    ],
    ["equal counts keep reply order", [rec("a", { dirty: 30 }), rec("b", { dirty: 30 }), rec("c", { dirty: 30 })], ["! a: [30 uncommitted changes] → /w/a", "! b: [30 uncommitted changes] → /w/b"]],
    ["one repository without a remote", [rec("solo", { remote: null })], ["solo has no remote and aren't backed up"]],
    ["two without a remote", [rec("a", { remote: null }), rec("b", { remote: null })], ["2 repos have no remote and aren't backed up"]],
    ["folders outside git are not repositories without a remote", [rec("a", { git: false, remote: null })], []],
    ["one with unpushed commits", [rec("a", { ahead: 3 })], ["1 repo has unpushed commits"]],
    ["several with unpushed commits", [rec("a", { ahead: 3 }), rec("b", { ahead: 1 }), rec("c")], ["2 repos have unpushed commits"]],
    ["one whose git did not answer is not counted as without a remote", [rec("lost", { remote: null, dirty: 0, git_unknown: true })], ["lost: git did not answer"]],
    [
      "two whose git did not answer beside one truly without a remote",
      [rec("a", { remote: null, git_unknown: true }), rec("b", { remote: null }), rec("c", { remote: null, git_unknown: true })],
      ["b has no remote and aren't backed up", "2 repos: git did not answer"],
    ],
    [
      "all three kinds, in their order",
      [rec("x", { ahead: 1 }), rec("y", { remote: null }), rec("z", { dirty: 21 })],
      ["! z: [21 uncommitted changes] → /w/z", "y has no remote and aren't backed up", "1 repo has unpushed commits"],
    ],
  ])("%s", (_, infos, out) => {
    expect(texts(infos)).toEqual(out);
  });

  it("escapes names and classes the critical ones", () => {
    const [critical, remote] = attentionBanners([rec("<b>", { dirty: 50, remote: null })], posixPaths.baseName);
    const html = bannerMarkup(critical, "Show");
    expect(html).toMatch(/^<div class="a c"><svg/);
    expect(html).toContain("&lt;b&gt;: <b>50 uncommitted changes</b>");
    expect(html).toContain('<button class="show" data-show="/w/&lt;b&gt;">Show</button>');
    expect(bannerMarkup(remote, "Show")).toMatch(/^<div class="a"><svg[^]*&lt;b&gt; has no remote and aren&#39;t backed up<\/span><\/div>$/);
  });
});
