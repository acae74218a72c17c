// Families: groups of similarly named projects that the projects view offers
// to turn into a workspace. A first pass groups names under a shorter name
// that prefixes them (web-app, webapp-admin); a second lets a name join a
// group when it is one typo away from a member (parser, parsre).

export interface Family {
  /** The raw name of the candidate that founded the family. */
  name: string;
  /** Candidate names, in the order they joined. */
  members: string[];
}

/** Lower case, letters a to z and digits only: "WebApp-2" is "webapp2". */
export function norm(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9]/g, "");
}

/**
 * The optimal string alignment distance of a and b, capped at 2: 0 when
 * they are equal, 1 when one insertion, deletion, substitution or swap of
 * two neighbours turns a into b, else 2. Only "at most 1" matters to the
 * families, so this is a linear walk, not the full table.
 */
export function distance(a: string, b: string): 0 | 1 | 2 {
  if (a === b) return 0;
  const la = a.length;
  const lb = b.length;
  if (la - lb > 1 || lb - la > 1) return 2;
  let i = 0;
  while (i < la && i < lb && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  if (la !== lb) {
    // One insertion or deletion at i: the rests must then agree.
    const [long, short] = la > lb ? [a, b] : [b, a];
    return sameFrom(long, i + 1, short, i) ? 1 : 2;
  }
  // Same length, first difference at i: a substitution there, or a swap of
  // i and i + 1; either way the tails after it must agree.
  if (sameFrom(a, i + 1, b, i + 1)) return 1;
  if (a[i] === b[i + 1] && a[i + 1] === b[i] && sameFrom(a, i + 2, b, i + 2)) return 1;
  return 2;
}

/** a from index i equals b from index j, both to their ends. */
function sameFrom(a: string, i: number, b: string, j: number): boolean {
  if (a.length - i !== b.length - j) return false;
  for (; i < a.length; i++, j++) if (a.charCodeAt(i) !== b.charCodeAt(j)) return false;
  return true;
}

/** The text itself and every text one character shorter: two texts within one edit share one of these. */
function variants(text: string): string[] {
  const out = [text];
  for (let i = 0; i < text.length; i++) out.push(text.slice(0, i) + text.slice(i + 1));
  return out;
}

const PREFIX_MIN = 4;
const NEAR_MIN = 5;

export function suggestFamilies(names: readonly string[]): Family[] {
  const norms = names.map(norm);
  const inFamily = new Uint8Array(names.length);
  const families: Family[] = [];

  // Prefix pass, shortest names first (a stable sort keeps list order on
  // ties). The names whose norm starts with p lie together in norm order, so
  // a binary search finds them instead of a walk over every name.
  const byNorm = Array.from(names.keys()).sort((a, b) => (norms[a] < norms[b] ? -1 : norms[a] > norms[b] ? 1 : a - b));
  const byLength = Array.from(names.keys()).sort((a, b) => names[a].length - names[b].length);
  for (const founder of byLength) {
    if (inFamily[founder]) continue;
    const p = norms[founder];
    if (p.length < PREFIX_MIN) continue;
    let lo = 0;
    let hi = byNorm.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (norms[byNorm[mid]] < p) lo = mid + 1;
      else hi = mid;
    }
    const collected: number[] = [];
    for (let k = lo; k < byNorm.length && norms[byNorm[k]].startsWith(p); k++) if (!inFamily[byNorm[k]]) collected.push(byNorm[k]);
    if (collected.length < 2) continue;
    collected.sort((a, b) => a - b);
    for (const i of collected) inFamily[i] = 1;
    families.push({ name: names[founder], members: collected.map((i) => names[i]) });
  }

  // Near-name pass, in list order; a name that joins counts for the names
  // after it. The members are indexed by their norms (for "starts with a
  // member") and by their variants (candidates within one edit, checked).
  const byMember = new Map<string, number>();
  const byVariant = new Map<string, { family: number; member: string }[]>();
  const index = (member: string, family: number) => {
    if (!byMember.has(member)) byMember.set(member, family);
    for (const v of variants(member)) {
      const list = byVariant.get(v);
      if (list) list.push({ family, member });
      else byVariant.set(v, [{ family, member }]);
    }
  };
  families.forEach((f, fi) => f.members.forEach((m) => index(norm(m), fi)));
  for (let i = 0; i < names.length; i++) {
    const n = norms[i];
    if (inFamily[i] || n.length < NEAR_MIN) continue;
    let found = Infinity;
    for (let k = 1; k <= n.length; k++) {
      const f = byMember.get(n.slice(0, k));
      if (f !== undefined && f < found) found = f;
    }
    for (const v of variants(n)) {
      for (const { family, member } of byVariant.get(v) ?? []) {
        if (family < found && distance(member, n) <= 1) found = family;
      }
    }
    if (found === Infinity) continue;
    inFamily[i] = 1;
    families[found].members.push(names[i]);
    index(n, found);
  }
  return families;
}
