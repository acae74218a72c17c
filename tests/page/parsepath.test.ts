import { describe, expect, it } from "vitest";
import { isRefusal, parsePathText } from "../../page/src/parsepath";

const local = (path: string) => ({ kind: "local", path });
const ssh = (host: string, path: string) => ({ kind: "ssh", host, path });
const refused = (words: RegExp) => ({ refused: expect.stringMatching(words) });

describe("parse path text, Windows", () => {
  const home = "C:\\Users\\ana";
  it.each([
    ["", null],
    ["   ", null],
    ['""', null],
    ['"C:\\Program Files"', local("C:\\Program Files")],
    ['  "C:\\x"  ', local("C:\\x")],
    ["C:/Users", local("C:\\Users")],
    ["D:", local("D:\\")],
    ["d:", local("d:\\")],
    ["~", local(home)],
    ["~\\src", local(home + "\\src")],
    ["~/src", local(home + "\\src")],
    ["~src", local("~src")],
    ["%userprofile%", local(home)],
    ["%UserProfile%\\Documents", local(home + "\\Documents")],
    ["%TEMP%\\x", local("%TEMP%\\x")],
    ["ssh://dev.box/srv/app", ssh("dev.box", "/srv/app")],
    ["ssh://dev.box", ssh("dev.box", "")],
    ["ssh://ana@dev.box/", ssh("ana@dev.box", "/")],
    ["ssh://h/x", local("ssh:\\\\h\\x")],
    ["dev:/srv", ssh("dev", "/srv")],
    ["ana@build-01:~/src", ssh("ana@build-01", "~/src")],
    ["my_host.lan:", ssh("my_host.lan", "")],
    ["h:/x", local("h:\\x")],
    ["ab:src", local("ab:src")],
    ["dev host:/x", local("dev host:\\x")],
  ])("%# %j", (text, out) => {
    expect(parsePathText(text, home, "windows")).toEqual(out);
  });

  it("expands home to the empty text without a home Place", () => {
    expect(parsePathText("~", "", "windows")).toEqual(local(""));
  });
});

describe("parse path text, Linux", () => {
  const home = "/home/ana";
  it.each([
    ["", null],
    ['"/srv/my files"', local("/srv/my files")],
    ["/srv/a\\b", local("/srv/a\\b")],
    ["relative/x", refused(/^“relative\/x” is not a full path; start it with \/ or ~\.$/)],
    ["~", local(home)],
    ["~/src", local(home + "/src")],
    ["~src", refused(/^“~src” is another user's home folder; type its full path\.$/)],
    ["~root/.ssh", refused(/^“~root” is another user's home folder/)],
    ["$HOME", local(home)],
    ["$HOME/docs", local(home + "/docs")],
    ["$HOMEX", refused(/not a full path/)],
    ["$home", refused(/not a full path/)],
    ["%USERPROFILE%", refused(/not a full path/)],
    ["D:", refused(/not a full path/)],
    ["C:/x", refused(/not a full path/)],
    ["ssh://dev/srv", ssh("dev", "/srv")],
    ["ssh://d/srv", refused(/not a full path/)],
    ["build-01:/var/log", ssh("build-01", "/var/log")],
    ["x:/var", refused(/not a full path/)],
  ])("%# %j", (text, out) => {
    expect(parsePathText(text, home, "linux")).toEqual(out);
  });

  it("without a home Place, ~ gives the empty path (which shows /)", () => {
    expect(parsePathText("~", "", "linux")).toEqual(local(""));
  });
});

describe("file:// addresses", () => {
  const home = "/home/ana";
  it.each([
    ["file:///home/ana/src", local("/home/ana/src")],
    ["file:///home/ana/My%20Files/r%C3%A9sum%C3%A9", local("/home/ana/My Files/résumé")],
    ["FILE:///tmp/", local("/tmp")],
    ["file://localhost/etc", local("/etc")],
    ["file://LocalHost/etc", local("/etc")],
    ["file:/etc/ssh", local("/etc/ssh")],
    ["file://", local("/")],
    ["file:///", local("/")],
    ['"file:///srv/a%23b"', local("/srv/a#b")],
    ["file:///srv/a#fragment", local("/srv/a")],
    ["file:///srv/a?query=1", local("/srv/a")],
    ["file:///srv/50%25", local("/srv/50%")],
    ["file:///a/b/../c/./d", local("/a/c/d")],
    ["file:///a/%2E%2E/b", local("/b")],
    ["file:///../../etc/passwd", local("/etc/passwd")],
    ["file:///a//b/", local("/a/b")],
    ["file:///srv/~ana", local("/srv/~ana")],
    ["file:///srv/a%2Fb", refused(/escaped separator \(%2F\)/)],
    ["file:///srv/a%2fb", refused(/escaped separator/)],
    ["file:///srv/a%00b", refused(/NUL character/)],
    ["file:///srv/%E0%A4%A", refused(/% escape that is not text/)],
    ["file:///srv/%FF", refused(/% escape that is not text/)],
    ["file:///srv/%zz", refused(/% escape that is not text/)],
    ["file://otherhost/srv/x", refused(/^“file:\/\/otherhost\/srv\/x” names a file on the computer “otherhost”/)],
    ["file:relative/x", refused(/is not a full file:\/\/ address/)],
  ])("%j on Linux", (text, out) => {
    expect(parsePathText(text, home, "linux")).toEqual(out);
  });

  it.each([
    ["file:///C:/Users/ana/My%20Files", local("C:\\Users\\ana\\My Files")],
    ["file:///c|/x", local("c:\\x")],
    ["file:///D:", local("D:\\")],
    ["file://server/share/dir", local("\\\\server\\share\\dir")],
    ["file:///C:/a%5Cb", refused(/escaped separator/)],
    ["file:///Users", refused(/names no drive/)],
  ])("%j on Windows", (text, out) => {
    expect(parsePathText(text, "C:\\Users\\ana", "windows")).toEqual(out);
  });

  it("a very long address gives its path, and a refusal of one stays short", () => {
    const long = "/x".repeat(50_000);
    expect(parsePathText("file://" + long, home, "linux")).toEqual(local(long));
    const no = parsePathText("file://h" + long, home, "linux");
    expect(isRefusal(no) && [...no.refused].length).toBeLessThan(250);
  });
});

describe("addresses of other kinds", () => {
  it.each(["trash:", "trash:///", "trash:/", "recent:///", "smb://server/share", "SMB://server", "sftp://h/x", "http://example.org/", "ftp://h", "network:///", "computer:///"])(
    "%j is refused with a notice, on both platforms, never taken for an SSH host",
    (text) => {
      for (const platform of ["linux", "windows"] as const) {
        const out = parsePathText(text, "/home/ana", platform);
        expect(isRefusal(out)).toBe(true);
        if (isRefusal(out)) expect(out.refused).toMatch(/^Quarn can't open [A-Za-z]+: addresses\. Quarn opens local folders, file:\/\/ addresses/);
      }
    },
  );

  it.each([
    ["build-01:/var/log", ssh("build-01", "/var/log")],
    ["ssh://dev/srv", ssh("dev", "/srv")],
    ["dev:~", ssh("dev", "~")],
  ])("%j stays an SSH location", (text, out) => {
    expect(parsePathText(text, "/home/ana", "linux")).toEqual(out);
  });
});
