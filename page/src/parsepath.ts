// Parse path text: what the user typed or pasted into the path entry, turned
// into a Location, a refusal that says why the text leads nowhere, or
// nothing. file:// addresses are local paths; SSH forms are recognised next;
// what remains is a local path in the platform's flavour.

import type { Location, Platform } from "./types";

/** Text the path entry cannot go to, and the sentence that says why. */
export interface Refusal {
  refused: string;
}

export type PathText = Location | Refusal | null;

export function isRefusal(parsed: PathText): parsed is Refusal {
  return parsed !== null && "refused" in parsed;
}

const sshUrl = /^ssh:\/\/([^/]+)(\/.*)?$/s;
const hostColon = /^([A-Za-z0-9_.@-]{2,}):([/~].*)?$/s;
const fileUrl = /^file:/i;
/** A scheme and "//": an address of some other kind (two letters at least, so a drive letter is none). */
const otherUrl = /^([A-Za-z][A-Za-z0-9+.-]+):\/\//;
/**
 * Schemes desktops use without "//" ("trash:", "recent:///"). Without this
 * list "trash:/" would read as the SSH host "trash".
 */
const BARE_SCHEMES = new Set([
  "trash", "recent", "computer", "network", "burn", "admin", "starred", "mtp", "gphoto2", "afc", "archive",
  "about", "data", "javascript", "mailto", "blob",
]);

const PLACES = "Quarn opens local folders, file:// addresses of this computer and SSH hosts (host:/path or ssh://host/path).";

/** Shown in a refusal: a long text is cut, so the notice stays one short sentence. */
function quoted(text: string): string {
  const chars = [...text];
  return "“" + (chars.length > 60 ? chars.slice(0, 59).join("") + "…" : text) + "”";
}

/**
 * A file:// address as a local path: percent escapes decoded, "." and ".."
 * resolved as the address's own rules say. An escape that would put a
 * separator or a NUL inside a name, or a host other than this computer,
 * is refused rather than read as some other path.
 */
function fileUrlPath(text: string, platform: Platform): Location | Refusal {
  // The query and the fragment are no part of the path ("#" in a name is written %23).
  let rest = text.slice("file:".length).replace(/[?#].*$/s, "");
  let host = "";
  if (rest.startsWith("//")) {
    const end = rest.indexOf("/", 2);
    host = end < 0 ? rest.slice(2) : rest.slice(2, end);
    rest = end < 0 ? "/" : rest.slice(end);
  }
  if (!rest.startsWith("/")) return { refused: `${quoted(text)} is not a full file:// address.` };
  if (host.toLowerCase() === "localhost") host = "";
  if (host !== "" && platform !== "windows") {
    return { refused: `${quoted(text)} names a file on the computer “${host}”; ${PLACES}` };
  }
  const names: string[] = [];
  for (const raw of rest.split("/").slice(1)) {
    let name: string;
    try {
      name = decodeURIComponent(raw);
    } catch {
      return { refused: `${quoted(text)} holds a % escape that is not text.` };
    }
    if (name.includes("\0")) return { refused: `${quoted(text)} holds a NUL character (%00), which no file name can hold.` };
    if (name.includes("/") || (platform === "windows" && name.includes("\\"))) {
      return { refused: `${quoted(text)} holds an escaped separator (%2F) inside a name, which no file name can hold.` };
    }
    if (name === ".") continue;
    if (name === "..") names.pop();
    else names.push(name);
  }
  // A trailing separator and the empty names between doubled ones name no folder of their own.
  const pieces = names.filter((n) => n !== "");
  if (platform === "windows") {
    if (host !== "") return { kind: "local", path: "\\\\" + [host, ...pieces].join("\\") };
    if (pieces.length > 0 && /^[A-Za-z][:|]$/.test(pieces[0])) {
      return { kind: "local", path: pieces[0][0] + ":\\" + pieces.slice(1).join("\\") };
    }
    return { refused: `${quoted(text)} names no drive.` };
  }
  return { kind: "local", path: "/" + pieces.join("/") };
}

/** `home` is the path of the first home Place, or the empty text. */
export function parsePathText(text: string, home: string, platform: Platform): PathText {
  let t = text.trim();
  if (t.startsWith('"')) t = t.slice(1);
  if (t.endsWith('"')) t = t.slice(0, -1);
  if (t === "") return null;

  if (fileUrl.test(t)) return fileUrlPath(t, platform);
  const scheme = otherUrl.exec(t)?.[1] ?? /^([A-Za-z][A-Za-z0-9+.-]+):/.exec(t)?.[1];
  if (scheme !== undefined && scheme.toLowerCase() !== "ssh" && (otherUrl.test(t) || BARE_SCHEMES.has(scheme.toLowerCase()))) {
    return { refused: `Quarn can't open ${scheme}: addresses. ${PLACES}` };
  }

  const ssh = sshUrl.exec(t) ?? hostColon.exec(t);
  if (ssh && ssh[1].length > 1) return { kind: "ssh", host: ssh[1], path: ssh[2] ?? "" };

  if (platform === "windows") {
    // "~" only names the home folder on its own or before a separator; "~x"
    // is a name of its own, not the home folder with "x" glued on.
    if (/^~(?=$|[\\/])/.test(t)) t = home + t.slice(1);
    else if (/^%userprofile%/i.test(t)) t = home + t.slice("%USERPROFILE%".length);
    if (/^[A-Za-z]:$/.test(t)) t += "\\";
    return { kind: "local", path: t.replace(/\//g, "\\") };
  }
  const variable = /^(~|\$HOME)(?=$|\/)/.exec(t);
  if (variable) t = home + t.slice(variable[1].length);
  else if (/^~[^/]/.test(t)) {
    return { refused: `${quoted(t.split("/")[0])} is another user's home folder; type its full path.` };
  }
  // A relative path would be read from wherever the program was started.
  // Without a home Place, "~" stays empty and the listing shows the home folder's stand-in.
  if (t !== "" && !t.startsWith("/")) return { refused: `${quoted(t)} is not a full path; start it with / or ~.` };
  return { kind: "local", path: t };
}
