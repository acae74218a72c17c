import { describe, expect, it } from "vitest";
import { distance, norm, suggestFamilies } from "../../page/src/families";

/** The full optimal string alignment distance, table and all, to hold the short walk against. */
function osa(a: string, b: string): number {
  const d = Array.from({ length: a.length + 1 }, (_, i) => Array.from({ length: b.length + 1 }, (_, j) => (i === 0 ? j : j === 0 ? i : 0)));
  for (let i = 1; i <= a.length; i++) {
    for (let j = 1; j <= b.length; j++) {
      const cost = a[i - 1] === b[j - 1] ? 0 : 1;
      d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && a[i - 1] === b[j - 2] && a[i - 2] === b[j - 1]) d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.length][b.length];
}

describe("norm", () => {
  it.each([
    ["web-app", "webapp"],
    ["WebApp2", "webapp2"],
    ["my_Lib.rs", "mylibrs"],
    ["Überweb", "berweb"],
    ["--", ""],
  ])("%j is %j", (name, out) => expect(norm(name)).toBe(out));
});

describe("distance, capped at 2", () => {
  it.each<[string, string, number]>([
    ["parser", "parser", 0],
    ["parser", "parsre", 1], // one swap
    ["parser", "pxrser", 1], // one substitution
    ["parser", "parse", 1], // one deletion
    ["parse", "parser", 1], // one insertion
    ["parser", "xparser", 1],
    ["parser", "aprsre", 2], // two swaps
    ["parser", "pars", 2], // lengths differ by 2
    ["ca", "abc", 2], // 3 as a true edit distance's 2, but never 1
    ["abcd", "badc", 2],
    ["", "a", 1],
    ["", "", 0],
  ])("%j to %j is %i", (a, b, d) => {
    expect(distance(a, b)).toBe(d);
    expect(distance(b, a)).toBe(d);
  });

  it("agrees with the full table on every pair of short strings over a small alphabet", () => {
    const words = [""];
    for (let len = 1; len <= 4; len++) {
      for (const w of words.filter((x) => x.length === len - 1)) for (const c of "abc") words.push(w + c);
    }
    const wrong: string[] = [];
    for (const a of words) for (const b of words) if (distance(a, b) !== Math.min(2, osa(a, b))) wrong.push(`${a}/${b}`);
    expect(wrong).toEqual([]);
  });
});

const names = (families: ReturnType<typeof suggestFamilies>) => families.map((f) => [f.name, f.members]);

describe("suggest families", () => {
  it.each<[string, string[], [string, string[]][]]>([
    ["api is too short to found a family, and its longer names share no prefix", ["api", "api-client", "api-server"], []],
    ["the shortest name founds the family, members in list order", ["webapp-admin", "web-app", "WebApp2"], [["web-app", ["webapp-admin", "web-app", "WebApp2"]]]],
    ["a lone name is no family", ["quarn", "parser"], []],
    ["a swapped pair joins by distance", ["parser", "parser-core", "parsre"], [["parser", ["parser", "parser-core", "parsre"]]]],
    ["a substitution joins", ["tokio", "tokio-util", "tokyo"], [["tokio", ["tokio", "tokio-util", "tokyo"]]]],
    ["a name that a member's norm prefixes joins in the near pass", ["blog-engine", "blog-engine-x", "blogengine_themes"], [["blog-engine", ["blog-engine", "blog-engine-x", "blogengine_themes"]]]],
    ["short norms never join by distance", ["core", "core-lib", "cora"], [["core", ["core", "core-lib"]]]],
    ["a four-letter norm founds by prefix", ["cart", "cart2"], [["cart", ["cart", "cart2"]]]],
    ["equal lengths keep list order for the founder", ["abcd-1", "abcd-2", "abcd12"], [["abcd-1", ["abcd-1", "abcd12", "abcd-2"]]]],
    ["a name joined in the near pass lets a later one join through it", ["lexer", "lexer-rs", "lexxer", "lexxxer"], [["lexer", ["lexer", "lexer-rs", "lexxer", "lexxxer"]]]],
    ["the first family in creation order wins", ["alpha", "alpha1", "omega", "omega1", "alphx"], [["alpha", ["alpha", "alpha1", "alphx"]], ["omega", ["omega", "omega1"]]]],
  ])("%s", (_, input, out) => {
    expect(names(suggestFamilies(input))).toEqual(out);
  });

  it("agrees with a plain reading of the rules on random names", () => {
    // The rules written out as they read, every name against every name.
    const reference = (list: string[]) => {
      const n = list.map(norm);
      const taken = list.map(() => false);
      const fams: { name: string; members: number[] }[] = [];
      const order = list.map((_, i) => i).sort((a, b) => list[a].length - list[b].length);
      for (const f of order) {
        if (taken[f] || n[f].length < 4) continue;
        const got = list.map((_, i) => i).filter((i) => !taken[i] && n[i].startsWith(n[f]));
        if (got.length < 2) continue;
        got.forEach((i) => (taken[i] = true));
        fams.push({ name: list[f], members: got });
      }
      list.forEach((_, i) => {
        if (taken[i] || n[i].length < 5) return;
        const fam = fams.find((fm) => fm.members.some((m) => osa(n[m], n[i]) <= 1 || n[i].startsWith(n[m])));
        if (!fam) return;
        fam.members.push(i);
        taken[i] = true;
      });
      return fams.map((f) => [f.name, f.members.map((i) => list[i])]);
    };
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
    let joinedNear = 0;
    for (let round = 0; round < 200; round++) {
      const list = Array.from({ length: 12 }, () =>
        Array.from({ length: 5 + Math.floor(random() * 3) }, () => "abcab"[Math.floor(random() * 5)]).join(""),
      );
      const expected = reference(list);
      expect(names(suggestFamilies(list)), list.join(" ")).toEqual(expected);
      joinedNear += expected.filter(([name, members]) => !(members as string[]).every((m) => norm(m).startsWith(norm(name as string)))).length;
    }
    // The lists exercise the near-name pass, not only the prefixes.
    expect(joinedNear).toBeGreaterThan(5);
  });

  it("groups a thousand names", () => {
    const many = Array.from({ length: 1000 }, (_, i) => `svc-${i % 97}-${Math.floor(i / 97)}`);
    const families = suggestFamilies(many);
    const members = families.flatMap((f) => f.members);
    expect(new Set(members).size).toBe(members.length);
    expect(members.length).toBeGreaterThan(0);
  });
});
