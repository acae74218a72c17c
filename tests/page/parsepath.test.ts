import { describe, expect, it } from "vitest";
import { parsePathText } from "../../page/src/parsepath";

const local = (path: string) => ({ kind: "local", path });
const ssh = (host: string, path: string) => ({ kind: "ssh", host, path });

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
    ["relative/x", local("relative/x")],
    ["~", local(home)],
    ["~/src", local(home + "/src")],
    ["~src", local("~src")],
    ["$HOME", local(home)],
    ["$HOME/docs", local(home + "/docs")],
    ["$HOMEX", local("$HOMEX")],
    ["$home", local("$home")],
    ["%USERPROFILE%", local("%USERPROFILE%")],
    ["D:", local("D:")],
    ["C:/x", local("C:/x")],
    ["ssh://dev/srv", ssh("dev", "/srv")],
    ["ssh://d/srv", local("ssh://d/srv")],
    ["build-01:/var/log", ssh("build-01", "/var/log")],
    ["x:/var", local("x:/var")],
  ])("%# %j", (text, out) => {
    expect(parsePathText(text, home, "linux")).toEqual(out);
  });

  it("without a home Place, ~ gives the empty path (which shows /)", () => {
    expect(parsePathText("~", "", "linux")).toEqual(local(""));
  });
});
