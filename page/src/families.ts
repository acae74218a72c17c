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
  if (Math.abs(a.length - b.length) > 1) return 2;
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  if (a.length !== b.length) {
    // One insertion or deletion at i: the rests must then agree.
    const [long, short] = a.length > b.length ? [a, b] : [b, a];
    return long.slice(i + 1) === short.slice(i) ? 1 : 2;
  }
  // Same length, first difference at i: a substitution there, or a swap of
  // i and i + 1; either way the tails after it must agree.
  if (a.slice(i + 1) === b.slice(i + 1)) return 1;
  if (a[i] === b[i + 1] && a[i + 1] === b[i] && a.slice(i + 2) === b.slice(i + 2)) return 1;
  return 2;
}

const PREFIX_MIN = 4;
const NEAR_MIN = 5;

export function suggestFamilies(names: readonly string[]): Family[] {
  const norms = names.map(norm);
  const inFamily = new Uint8Array(names.length);
  const families: Family[] = [];
  // The members' norms beside each family, for the near-name pass.
  const memberNorms: string[][] = [];

  // Prefix pass, shortest names first (a stable sort keeps list order on ties).
  const byLength = Array.from(names.keys()).sort((a, b) => names[a].length - names[b].length);
  for (const founder of byLength) {
    if (inFamily[founder]) continue;
    const p = norms[founder];
    if (p.length < PREFIX_MIN) continue;
    const collected: number[] = [];
    for (let i = 0; i < names.length; i++) if (!inFamily[i] && norms[i].startsWith(p)) collected.push(i);
    if (collected.length < 2) continue;
    for (const i of collected) inFamily[i] = 1;
    families.push({ name: names[founder], members: collected.map((i) => names[i]) });
    memberNorms.push(collected.map((i) => norms[i]));
  }

  // Near-name pass, in list order; a name that joins counts for the names after it.
  for (let i = 0; i < names.length; i++) {
    const n = norms[i];
    if (inFamily[i] || n.length < NEAR_MIN) continue;
    const found = memberNorms.findIndex((members) => members.some((m) => n.startsWith(m) || distance(m, n) <= 1));
    if (found < 0) continue;
    inFamily[i] = 1;
    families[found].members.push(names[i]);
    memberNorms[found].push(n);
  }
  return families;
}
