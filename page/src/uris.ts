// Files as other desktop programs name them in a drag: `text/uri-list`
// (one URI a line, lines ending CRLF, "#" starting a comment) of `file://`
// URIs, whose paths are percent-encoded UTF-8.

const UNRESERVED = /[A-Za-z0-9\-._~/]/;

/** The file:// URI of an absolute local path; every other byte is escaped, so no URI holds a space or a line break. */
export function fileUri(path: string): string {
  let out = "file://";
  for (const byte of new TextEncoder().encode(path)) {
    const c = String.fromCharCode(byte);
    out += byte < 0x80 && UNRESERVED.test(c) ? c : "%" + byte.toString(16).toUpperCase().padStart(2, "0");
  }
  return out;
}

/** A URI list of the paths, as drag data carries it. */
export function uriList(paths: readonly string[]): string {
  return paths.map((p) => fileUri(p) + "\r\n").join("");
}

export type Dropped = { paths: string[] } | { refused: string };

function shown(uri: string): string {
  return uri.length > 120 ? uri.slice(0, 120) + "…" : uri;
}

/** The local path a URI names, or why it names none. */
export function pathOfUri(uri: string): { path: string } | { refused: string } {
  const scheme = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(uri);
  if (!scheme) return { refused: `Can't drop "${shown(uri)}": it is not a full file address.` };
  if (scheme[1].toLowerCase() !== "file") return { refused: `Can't drop "${shown(uri)}": only local files can be dropped.` };
  let rest = uri.slice(scheme[0].length);
  if (rest.startsWith("//")) {
    const slash = rest.indexOf("/", 2);
    const authority = rest.slice(2, slash < 0 ? undefined : slash);
    if (authority !== "" && authority !== "localhost") return { refused: `Can't drop "${shown(uri)}": it is on another machine.` };
    rest = slash < 0 ? "" : rest.slice(slash);
  }
  if (!rest.startsWith("/") || /[?#]/.test(rest)) return { refused: `Can't drop "${shown(uri)}": it is not a full file address.` };
  const bytes: number[] = [];
  for (let i = 0; i < rest.length; i++) {
    if (rest[i] !== "%") {
      bytes.push(...new TextEncoder().encode(rest[i]));
      continue;
    }
    const hex = rest.slice(i + 1, i + 3);
    if (!/^[0-9A-Fa-f]{2}$/.test(hex)) return { refused: `Can't drop "${shown(uri)}": it holds a broken escape.` };
    const byte = parseInt(hex, 16);
    if (byte === 0) return { refused: `Can't drop "${shown(uri)}": a file name cannot hold NUL.` };
    bytes.push(byte);
    i += 2;
  }
  try {
    return { path: new TextDecoder("utf-8", { fatal: true }).decode(new Uint8Array(bytes)) };
  } catch {
    // The page holds paths as text: a name that is not UTF-8 cannot be named to the core from here.
    return { refused: `Can't drop "${shown(uri)}": its name is not UTF-8 text.` };
  }
}

/** The paths of a dropped URI list, or the first refusal; an empty list names nothing. */
export function droppedPaths(text: string): Dropped {
  const paths: string[] = [];
  for (const raw of text.split("\n")) {
    const line = raw.replace(/\r$/, "").replace(/\0.*$/, "");
    if (line === "" || line.startsWith("#")) continue;
    const one = pathOfUri(line);
    if ("refused" in one) return one;
    paths.push(one.path);
  }
  return { paths };
}
