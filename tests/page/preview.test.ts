import { describe, expect, it } from "vitest";
import { ACTIONS } from "../../page/src/actions";
import { buttonCall, cleanRemote, contentOf, details, entryButtons, entryMarkup, locationMarkup, pathMarkup, remoteButtons } from "../../page/src/preview";
import { posixPaths, windowsPaths } from "../../page/src/paths";
import type { Opener, ProjectInfo } from "../../page/src/types";
import { entry } from "./entries";

const NOW = Date.UTC(2026, 5, 1, 12);
const OPENERS: Opener[] = [
  { id: "vscode", label: "VS Code" },
  { id: "explorer", label: "Files" },
  { id: "terminal", label: "Terminal" },
];

describe("the remote as shown", () => {
  it.each([
    ["https://github.com/me/app.git", "github.com/me/app"],
    ["http://host/x/app.git", "host/x/app"],
    ["https://host/app", "host/app"],
    ["git@github.com:me/app.git", "git@github.com:me/app"],
    ["ssh://git@host/app.git", "ssh://git@host/app"],
    ["/srv/git/app.git.git", "/srv/git/app.git"],
    ["HTTPS://host/app.git", "HTTPS://host/app"],
  ])("%s → %s", (remote, shown) => expect(cleanRemote(remote)).toBe(shown));
});

describe("what the content area previews", () => {
  it.each<[string, Partial<Parameters<typeof entry>[1]>, string]>([
    ["notes.txt", { size: 10 }, "text"],
    ["empty.txt", { size: 0 }, "none"],
    ["big.log", { size: 52428799 }, "text"],
    ["huge.log", { size: 52428800 }, "none"],
    ["photo.png", { size: 0 }, "image"],
    ["PHOTO.PNG", { size: 10 }, "image"],
    ["giant.jpg", { size: 60 * 1024 * 1024 }, "image"],
    ["scan.tiff", { size: 10 }, "text"],
    ["proj", { is_dir: true, project: "Node" }, "readme"],
    ["plain", { is_dir: true }, "none"],
  ])("%s", (name, more, content) => expect(contentOf(entry(name, more))).toBe(content));
});

const gitInfo = (more: Partial<ProjectInfo> = {}): ProjectInfo => ({
  path: "/f/app",
  kind: "Rust",
  git: true,
  branch: "main",
  dirty: 0,
  last_commit: NOW / 1000 - 3 * 86400,
  remote: "https://github.com/me/app.git",
  ahead: 0,
  ...more,
});

describe("details", () => {
  const rows = (...args: Parameters<typeof details>) => details(...args).map((d) => `${d.label}=${d.value}${d.cls ? ` (${d.cls})` : ""}`);

  it("a file: type, date and size", () => {
    expect(rows(entry("a.txt", { size: 1536, modified: 0 }), undefined, NOW)).toEqual(["Type=TXT file", "Modified=—", "Size=1.5 KB"]);
  });

  it("a folder outside git: no size, no git rows", () => {
    expect(rows(entry("app", { is_dir: true, project: "Node" }), gitInfo({ git: false }), NOW)).toEqual(["Type=Node project", "Modified=—"]);
  });

  it("a clean repository", () => {
    const out = rows(entry("app", { is_dir: true, project: "Rust" }), gitInfo(), NOW);
    expect(out.slice(2, 4)).toEqual(["Branch=main (mono)", "Working tree=clean (ok)"]);
    expect(out[4]).toMatch(/^Last commit=.+ · 3d ago$/);
    expect(out.slice(5)).toEqual(["Remote=github.com/me/app"]);
  });

  it("a repository whose git did not answer says so, not clean and no remote", () => {
    const out = rows(
      entry("app", { is_dir: true, project: "Rust" }),
      gitInfo({ branch: null, dirty: 0, remote: null, ahead: 0, last_commit: null, git_unknown: true }),
      NOW,
    );
    expect(out.slice(2)).toEqual(["Git=git did not answer (warn)"]);
  });

  it("commits behind the upstream branch", () => {
    const out = rows(entry("app", { is_dir: true, project: "Rust" }), gitInfo({ ahead: 1, behind: 5 }), NOW);
    expect(out.slice(-2)).toEqual(["Unpushed=1 commits (warn)", "Behind=5 commits (warn)"]);
  });

  it("changes, no remote, unpushed, detached, no commit", () => {
    const out = rows(entry("app", { is_dir: true, project: "Rust" }), gitInfo({ dirty: 4, remote: null, ahead: 2, branch: null, last_commit: null }), NOW);
    expect(out.slice(2)).toEqual([
      "Branch=detached (mono)",
      "Working tree=4 uncommitted (warn)",
      "Last commit=—",
      "Remote=none (crit)",
      "Unpushed=2 commits (warn)",
    ]);
  });
});

const labels = (buttons: ReturnType<typeof entryButtons>) =>
  buttons.map((b) => `${b.primary ? "*" : ""}${b.label} ${b.action} ${JSON.stringify(b.input)}`);

describe("buttons", () => {
  it("a file: Open, the openers but the file manager's, Show in Files", () => {
    expect(labels(entryButtons(entry("a.txt"), OPENERS, posixPaths, "linux"))).toEqual([
      '*Open openIn {"target":"default","path":"/f/a.txt"}',
      '*VS Code openIn {"target":"vscode","path":"/f/a.txt"}',
      'Terminal openIn {"target":"terminal","path":"/f/a.txt"}',
      'Show in Files openIn {"target":"explorer","path":"/f/a.txt"}',
    ]);
  });

  it("a .NET folder: Visual Studio on the folder, and Calculate size", () => {
    expect(labels(entryButtons(entry("sln", { is_dir: true, project: ".NET" }), OPENERS.slice(1), posixPaths, "linux"))).toEqual([
      '*Terminal openIn {"target":"terminal","path":"/f/sln"}',
      'Visual Studio openIn {"target":"visualstudio","path":"/f/sln"}',
      'Show in Files openIn {"target":"explorer","path":"/f/sln"}',
      'Calculate size calculateSize {"path":"/f/sln"}',
    ]);
  });

  it("a .NET file opens Visual Studio on its folder, or on itself without one", () => {
    const vs = (path: string) =>
      entryButtons({ ...entry("a.cs", { project: ".NET" }), path }, [], windowsPaths, "windows").find((b) => b.label === "Visual Studio")!.input;
    expect(vs("C:\\src\\a.cs")).toEqual({ target: "visualstudio", path: "C:\\src" });
    expect(vs("a.cs")).toEqual({ target: "visualstudio", path: "a.cs" });
  });

  it("remote: both openers and Download for a folder, only Download for a file", () => {
    expect(labels(remoteButtons(entry("d", { is_dir: true, path: "/srv/d" }), "pi@box", "linux"))).toEqual([
      '*Open in VS Code (Remote) remoteVsCode {"host":"pi@box","path":"/srv/d"}',
      'SSH terminal remoteTerminal {"host":"pi@box","path":"/srv/d"}',
      'Download download {"host":"pi@box","path":"/srv/d"}',
    ]);
    expect(labels(remoteButtons(entry("f.txt", { path: "/srv/f.txt" }), "h", "linux"))).toEqual(['Download download {"host":"h","path":"/srv/f.txt"}']);
  });
});

/** The action each button of some markup carries, read back as the view reads it. */
function calls(html: string) {
  return [...html.matchAll(/<button [^>]*>/g)].map((m) => {
    const unescape = (text: string) =>
      text.replace(/&quot;/g, '"').replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&#39;/g, "'").replace(/&amp;/g, "&");
    const data = Object.fromEntries([...m[0].matchAll(/data-([a-z]+)="([^"]*)"/g)].map((a) => [a[1], unescape(a[2])]));
    return buttonCall(data);
  });
}

describe("the buttons' markup", () => {
  it("carries each button's action and input through to the view, names and paths of any text included", () => {
    const odd = entry(`it's "<b>" & more`, { is_dir: true, path: `/f/it's "<b>" & more`, project: ".NET" });
    const buttons = entryButtons(odd, OPENERS, posixPaths, "linux");
    const html = entryMarkup(odd, undefined, { kind: "local", path: "/f" }, { openers: OPENERS, paths: posixPaths, platform: "linux", nowMs: NOW });
    expect(calls(html)).toEqual(buttons.map(({ action, input }) => ({ action, input })));
    expect(buttons.every((b) => b.action in ACTIONS)).toBe(true);
  });

  it("marks the size button, where the size is written", () => {
    const html = entryMarkup(entry("d", { is_dir: true }), undefined, { kind: "local", path: "/f" }, { openers: [], paths: posixPaths, platform: "linux", nowMs: NOW });
    expect(html).toContain('data-size="/f/d">Calculate size</button>');
  });

  it.each([
    [{ action: "nothing" }, null],
    [{}, null],
    [{ action: "reload" }, { action: "reload", input: {} }],
  ])("reads %j as %j", (data, call) => {
    expect(buttonCall(data)).toEqual(call);
  });
});

/** Markup as text, buttons as [label]. */
const text = (html: string) =>
  html
    .replace(/<svg[\s\S]*?<\/svg>/g, "")
    .replace(/<button[^>]*>([^<]*)<\/button>/g, " [$1] ")
    .replace(/<br>/g, " / ")
    .replace(/<span class="ps">([^<]*)<\/span>/g, "$1")
    .replace(/<[^>]+>/g, " ")
    .replace(/\s+/g, " ")
    .trim();

describe("the pane for a location", () => {
  const ctx = { openers: OPENERS, members: 3, platform: "linux" as const };
  it.each<[string, Parameters<typeof locationMarkup>[0], number, string]>([
    ["local, nothing selected", { kind: "local", path: "/home/me" }, 0, "me /home/me [Open in VS Code] [Open in Files] [Open in Terminal] Select something to preview it. / Press Ctrl K to search."],
    ["local, two selected", { kind: "local", path: "/home/me" }, 2, "me /home/me [Open in VS Code] [Open in Files] [Open in Terminal] 2 items selected"],
    ["ssh", { kind: "ssh", host: "box", path: "/srv" }, 2, "box /srv [Open in VS Code (Remote)] [SSH terminal here]"],
    ["workspace", { kind: "workspace", name: "Mine" }, 0, "Mine Workspace · 3 projects Workspaces group projects without moving them on disk."],
  ])("%s", (_, loc, count, out) => {
    expect(text(locationMarkup(loc, loc.kind === "local" ? "me" : "", count, ctx))).toBe(out);
  });

  it("the first opener is the primary button", () => {
    const html = locationMarkup({ kind: "local", path: "/x" }, "x", 0, ctx);
    expect(calls(html)).toEqual([
      { action: "openIn", input: { target: "vscode", path: "/x" } },
      { action: "openIn", input: { target: "explorer", path: "/x" } },
      { action: "openIn", input: { target: "terminal", path: "/x" } },
    ]);
    expect(html).toMatch(/^[^]*<button class="btn pri" data-action="openIn"[^>]*>Open in VS Code<\/button><button class="btn" /);
  });
});

describe("the pane for one entry", () => {
  const ctx = { openers: OPENERS, paths: posixPaths, platform: "linux" as const, nowMs: NOW };
  it("escapes names and paths, and gives the details grid its id", () => {
    const html = entryMarkup(entry("<img src=x>.txt", { size: 3 }), undefined, { kind: "local", path: "/f" }, ctx);
    expect(html).not.toContain("<img");
    expect(html).toContain('id="pvkv"');
    expect(html).toContain('data-path="/f/&lt;img src=x&gt;.txt"');
  });

  it("in an ssh location: type, date and size, then only the remote buttons", () => {
    const html = entryMarkup(entry("f.txt", { size: 2048, path: "/srv/f.txt" }), gitInfo(), { kind: "ssh", host: "h", path: "/srv" }, ctx);
    expect(text(html)).toBe("f.txt /srv/f.txt Type TXT file Modified — Size 2.0 KB [Download]");
  });
});

describe("a path in the pane's header", () => {
  it.each([
    ["/home/ana/src-x", ["/", "home/", "ana/", "src-x"]],
    ["C:\\Users\\ana\\My Documents", ["C:\\", "Users\\", "ana\\", "My Documents"]],
    ["/srv/<b>&x/", ["/", "srv/", "&lt;b&gt;&amp;x/"]],
    ["Workspace · 3 projects", ["Workspace · 3 projects"]],
    ["/f/invoice\u202Efdp.exe", ["/", "f/", 'invoice<span class="bidi" title="U+202E RIGHT-TO-LEFT OVERRIDE">⟨RLO⟩</span>fdp.exe']],
    ["", []],
  ])("%j may break after its separators only", (path, pieces) => {
    expect(pathMarkup(path)).toBe(pieces.map((p) => `<span class="ps">${p}</span>`).join(""));
  });

  it("is what the header shows under an entry's name", () => {
    const ctx = { openers: OPENERS, paths: posixPaths, platform: "linux" as const, nowMs: NOW };
    const file = entry("a-very-long-name.txt", { path: "/home/ana/projects/a-very-long-name.txt" });
    const html = entryMarkup(file, undefined, { kind: "local", path: "/home/ana/projects" }, ctx);
    expect(html).toContain('<div class="pvpath"><span class="ps">/</span><span class="ps">home/</span><span class="ps">ana/</span><span class="ps">projects/</span><span class="ps">a-very-long-name.txt</span></div>');
  });
});

describe("a link in the pane", () => {
  const ctx = { openers: OPENERS, paths: posixPaths, platform: "linux" as const, nowMs: NOW };
  it.each([
    [{ target: "../real/src", folder: "/home/ana/real/src" }, "Link to a folder"],
    [{ target: "nowhere", folder: null }, "Link"],
  ])("shows what %j points to and previews no content", (link, type) => {
    const e = entry("src", { link, size: 11 });
    expect(contentOf(e)).toBe("none");
    expect(details(e, undefined, NOW).slice(0, 2)).toEqual([
      { label: "Type", value: type },
      { label: "Link to", value: link.target, cls: "mono" },
    ]);
    expect(entryMarkup(e, undefined, { kind: "local", path: "/f" }, ctx)).toContain(`<span class="v mono">${link.target}</span>`);
  });
});
