// Parse path text: what the user typed or pasted into the path entry, turned
// into a Location (or nothing). SSH forms are recognised first; what remains
// is a local path in the platform's flavour.

import type { Location, Platform } from "./types";

const sshUrl = /^ssh:\/\/([^/]+)(\/.*)?$/s;
const hostColon = /^([A-Za-z0-9_.@-]{2,}):([/~].*)?$/s;

/** `home` is the path of the first home Place, or the empty text. */
export function parsePathText(text: string, home: string, platform: Platform): Location | null {
  let t = text.trim();
  if (t.startsWith('"')) t = t.slice(1);
  if (t.endsWith('"')) t = t.slice(0, -1);
  if (t === "") return null;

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
  return { kind: "local", path: t };
}
