import { describe, expect, it } from "vitest";
import { activityTime, bandOf, candidates, metaPieces, sections, sectionsMarkup } from "../../page/src/projects";
import type { Entry, ProjectInfo } from "../../page/src/types";
import { addMembers } from "../../page/src/workspaces";
import { entry as anEntry } from "./entries";

const NOW = Date.UTC(2026, 5, 1, 12) ;
const daysAgo = (d: number) => NOW / 1000 - d * 86400;

const project = (name: string, days: number, more: Partial<Entry> = {}): Entry =>
  anEntry(name, { is_dir: true, project: "Rust", modified: daysAgo(days), ...more });

const info = (path: string, more: Partial<ProjectInfo> = {}): ProjectInfo => ({
  path,
  kind: "Rust",
  git: true,
  branch: "main",
  dirty: 0,
  last_commit: 0,
  remote: "git@example.org:me/app.git",
  ahead: 0,
  ...more,
});

describe("candidates", () => {
  const all = [
    project("zeta", 1),
    anEntry("plain", { is_dir: true }),
    anEntry("Cargo.toml", { project: "Rust" }),
    project(".dotproj", 1, { hidden: true }),
    project("alpha", 1),
  ];
  it.each<[string, boolean, string[]]>([
    ["", false, ["zeta", "alpha"]],
    ["", true, ["zeta", ".dotproj", "alpha"]],
    ["  ALP ", false, ["alpha"]],
    ["zt", false, ["zeta"]],
  ])("filter %j, hidden %s: %j", (filter, hidden, names) => {
    expect(candidates(all, filter, hidden).map((e) => e.name)).toEqual(names);
  });
});

describe("activity and bands", () => {
  it.each<[string, number, number | null, number]>([
    ["the folder's time without a commit", 3, null, 0],
    ["exactly 15 days is active", 15, null, 0],
    ["just over 15 days is warm", 15.001, null, 1],
    ["exactly 60 days is warm", 60, null, 1],
    ["just over 60 days is dormant", 60.001, null, 2],
    ["an old last commit bands an recently touched folder as dormant", 1, daysAgo(400), 2],
    ["a recent last commit bands an old folder as active", 400, daysAgo(2), 0],
  ])("%s", (_, folderDays, lastCommit, band) => {
    const e = project("p", folderDays);
    const i = lastCommit === null ? undefined : info(e.path, { last_commit: lastCommit });
    expect(bandOf(activityTime(e, i), NOW)).toBe(band);
  });
});

describe("a card's meta pieces", () => {
  const at = daysAgo(3);
  it.each<[string, ProjectInfo | undefined, [string, string][]]>([
    ["no project information", undefined, [["nogit", "no git"], ["age", "3d ago"]]],
    ["a folder outside git", info("/f/p", { git: false, branch: null, dirty: null, remote: null }), [["nogit", "no git"], ["age", "3d ago"]]],
    ["a clean repository", info("/f/p"), [["br", "main"], ["clean", "clean"], ["age", "3d ago"]]],
    ["changes and unpushed commits", info("/f/p", { dirty: 7, ahead: 2 }), [["br", "main"], ["dirty", "7 changed"], ["dirty", "2 unpushed"], ["age", "3d ago"]]],
    ["behind beside unpushed", info("/f/p", { ahead: 1, behind: 3 }), [["br", "main"], ["clean", "clean"], ["dirty", "1 unpushed"], ["dirty", "3 behind"], ["age", "3d ago"]]],
    ["no remote", info("/f/p", { remote: null }), [["br", "main"], ["clean", "clean"], ["bad", "no remote"], ["age", "3d ago"]]],
    ["a detached head shows no branch", info("/f/p", { branch: null }), [["clean", "clean"], ["age", "3d ago"]]],
    [
      "git did not answer: neither clean nor without a remote",
      info("/f/p", { branch: null, dirty: 0, remote: null, ahead: 0, last_commit: null, git_unknown: true }),
      [["unk", "git did not answer"], ["age", "3d ago"]],
    ],
    ["a long branch is cut", info("/f/p", { branch: "feature/" + "x".repeat(30) }), [["br", "feature/" + "x".repeat(13) + "…"], ["clean", "clean"], ["age", "3d ago"]]],
  ])("%s", (_, i, pieces) => {
    expect(metaPieces(i, at, NOW).map((p) => [p.cls, p.text])).toEqual(pieces);
  });
});

/** The sections as readable lines: "band 0: a, b" and "families: name (members)". */
function layout(cards: Entry[], infos: ProjectInfo[] = [], inWorkspace: (p: string) => boolean = () => false): string[] {
  const map = new Map(infos.map((i) => [i.path, i]));
  return sections(cards, map, inWorkspace, NOW).map((s) =>
    "families" in s
      ? "families: " + s.families.map((f) => `${f.family.name} (${f.family.members.join(" ")})`).join("; ")
      : `band ${s.band}: ` + s.cards.map((c) => c.name).join(", "),
  );
}

describe("sections", () => {
  it("bands in order, newest first inside, ties in list order", () => {
    const cards = [project("old", 90), project("b", 5), project("warm", 30), project("a", 2), project("c", 5)];
    expect(layout(cards)).toEqual(["band 0: a, b, c", "band 1: warm", "band 2: old"]);
  });

  it("families follow the active band", () => {
    const cards = [project("web-app", 3), project("webapp-admin", 40), project("other", 100)];
    expect(layout(cards)).toEqual(["band 0: web-app", "families: web-app (web-app webapp-admin)", "band 1: webapp-admin", "band 2: other"]);
  });

  it("families stand first without active projects", () => {
    const cards = [project("web-app", 30), project("webapp-admin", 40)];
    expect(layout(cards)).toEqual(["families: web-app (web-app webapp-admin)", "band 1: web-app, webapp-admin"]);
  });

  it("a family whose members are all in workspaces is not offered; one outside is enough", () => {
    const cards = [project("web-app", 3), project("webapp-admin", 3)];
    expect(layout(cards, [], () => true)).toEqual(["band 0: web-app, webapp-admin"]);
    expect(layout(cards, [], (p) => p === "/f/web-app")).toEqual(["band 0: web-app, webapp-admin", "families: web-app (web-app webapp-admin)"]);
  });

  it("the families' make-workspace paths are the members' folders", () => {
    const cards = [project("web-app", 3), project("webapp-admin", 3)];
    const all = sections(cards, new Map(), () => false, NOW);
    const fams = all.find((s) => "families" in s) as { families: { paths: string[] }[] };
    expect(fams.families[0].paths).toEqual(["/f/web-app", "/f/webapp-admin"]);
  });

  it("headings carry the counts; cards carry their path, kind colour and selection", () => {
    const cards = [project("a<b", 2), project("z", 30, { project: "Go" })];
    const { html } = sectionsMarkup(sections(cards, new Map(), () => false, NOW), new Map(), new Set(["/f/z"]), "Make workspace", NOW);
    expect(html).toContain("Active · last 15 days · 1");
    expect(html).toContain("Warm · 16–60 days · 1");
    expect(html).toContain('<button class="pc" data-path="/f/a&lt;b" style="--lc:#dea584">');
    expect(html).toContain('<button class="pc sel" data-path="/f/z" style="--lc:#00add8">');
    expect(html).toContain("a&lt;b");
  });

  // Active: a1 a2; warm: w1 w2 w3; dormant: d1. Families: none.
  const banded = [project("a1", 1), project("a2", 2), project("w1", 20), project("w2", 21), project("w3", 22), project("d1", 90)];
  it.each<[string, number, string[], [number, string[]][]]>([
    ["no budget draws every card", Infinity, ["a1", "a2", "w1", "w2", "w3", "d1"], []],
    ["the budget runs across grids", 3, ["a1", "a2", "w1"], [[1, ["w2", "w3"]], [2, ["d1"]]]],
    ["a budget that ends on a grid's end", 2, ["a1", "a2"], [[1, ["w1", "w2", "w3"]], [2, ["d1"]]]],
    ["a zero budget draws the headings only", 0, [], [[0, ["a1", "a2"]], [1, ["w1", "w2", "w3"]], [2, ["d1"]]]],
  ])("%s", (_, budget, drawn, later) => {
    const { html, later: rest } = sectionsMarkup(sections(banded, new Map(), () => false, NOW), new Map(), new Set(), "Make workspace", NOW, budget);
    expect([...html.matchAll(/data-path="\/f\/([^"]+)"/g)].map((m) => m[1])).toEqual(drawn);
    expect(rest.map((r) => [r.grid, r.cards.map((c) => c.name)])).toEqual(later);
    // Headings always count every card of their band.
    expect(html).toContain("Active · last 15 days · 2");
    expect(html).toContain("Warm · 16–60 days · 3");
    expect(html).toContain("Dormant · 60+ days · 1");
  });
});

describe("add to workspace", () => {
  it.each<[string, [string, string[]][], string, string[], [string, string[]][]]>([
    ["makes a missing workspace", [], "w", ["/a", "/b"], [["w", ["/a", "/b"]]]],
    ["appends only what it lacks", [["w", ["/a"]]], "w", ["/b", "/a", "/b"], [["w", ["/a", "/b"]]]],
    ["keeps the order of the others", [["x", []], ["w", ["/a"]]], "w", ["/c"], [["x", []], ["w", ["/a", "/c"]]]],
  ])("%s", (_, before, name, paths, after) => {
    const map = new Map(before.map(([k, v]) => [k, [...v]]));
    addMembers(map, name, paths);
    expect([...map]).toEqual(after);
  });
});
