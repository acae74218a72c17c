import { describe, expect, it } from "vitest";
import { droppedPaths, fileUri, pathOfUri, uriList } from "../../page/src/uris";

// Names a URI must carry whole: spaces, URI delimiters, escapes, line breaks, quotes, other scripts.
const HOSTILE = [
  "/tmp/plain.txt",
  "/tmp/with space/and  two",
  "/tmp/100%/%41 not an escape",
  "/tmp/#hash?query=1&x;y",
  "/tmp/line\nbreak\r\nCR",
  "/tmp/\"double\" 'single' `back`",
  "/tmp/ünïcødé 日本 🙂",
  "/tmp/-dash",
];

describe("file URIs", () => {
  it.each(HOSTILE)("%j comes back unchanged, with nothing but unreserved characters and escapes", (path) => {
    const uri = fileUri(path);
    expect(uri).toMatch(/^file:\/\/[A-Za-z0-9\-._~/%]+$/);
    expect(pathOfUri(uri)).toEqual({ path });
  });

  it("writes the list other programs read, and reads it back", () => {
    expect(uriList(["/a b/c", "/é"])).toBe("file:///a%20b/c\r\nfile:///%C3%A9\r\n");
    expect(droppedPaths(uriList(HOSTILE))).toEqual({ paths: HOSTILE });
    expect(droppedPaths("# comment\r\nfile:///a%c3%a9\r\n\r\nfile://localhost/b\nFILE:///c")).toEqual({ paths: ["/aé", "/b", "/c"] });
    expect(droppedPaths("")).toEqual({ paths: [] });
  });

  it.each<[string, string]>([
    ["https://example.com/a", 'Can\'t drop "https://example.com/a": only local files can be dropped.'],
    ["trash:///a", 'Can\'t drop "trash:///a": only local files can be dropped.'],
    ["file:///ok\r\nsmb://srv/share", 'Can\'t drop "smb://srv/share": only local files can be dropped.'],
    ["relative/path", 'Can\'t drop "relative/path": it is not a full file address.'],
    ["/no/scheme", 'Can\'t drop "/no/scheme": it is not a full file address.'],
    ["file://elsewhere/a", 'Can\'t drop "file://elsewhere/a": it is on another machine.'],
    ["file:///a%zz", 'Can\'t drop "file:///a%zz": it holds a broken escape.'],
    ["file:///a%00", 'Can\'t drop "file:///a%00": a file name cannot hold NUL.'],
    ["file:///%FF%FE", 'Can\'t drop "file:///%FF%FE": its name is not UTF-8 text.'],
  ])("refuses %j", (list, refusal) => {
    expect(droppedPaths(list)).toEqual({ refused: refusal });
  });
});
