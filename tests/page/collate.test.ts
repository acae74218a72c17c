import { describe, expect, it } from "vitest";
import { asciiKey, isPosixLocale, nameOrder, systemNameOrder } from "../../page/src/collate";

const collator = new Intl.Collator("en", { numeric: true, sensitivity: "base" });
const order = nameOrder("en");

describe("the fast name keys order names as the collator does", () => {
  it.each([
    ["file2", "file10"],
    ["Readme", "readme"],
    ["a01", "a1"],
    ["a0", "a00"],
    ["a", "a0"],
    ["a b", "ab"],
    ["a-b", "a_b"],
    ["a.b", "a-b"],
    ["x1.5", "x1.10"],
    ["9", "10"],
    ["007", "7"],
    ["A~", "a$"],
    ["Z", "a1"],
    ["report (2).txt", "report (10).txt"],
    [".gitignore", "_config"],
  ])("%# %s vs %s", (a, b) => {
    const ka = asciiKey(a)!;
    const kb = asciiKey(b)!;
    expect(Math.sign(ka < kb ? -1 : ka > kb ? 1 : 0)).toBe(Math.sign(collator.compare(a, b)));
    expect(Math.sign(order.compareKeyed(b, kb, a, ka))).toBe(Math.sign(collator.compare(b, a)));
  });

  it("agrees with the collator on random ASCII names", () => {
    const alphabet = "aAbBzZ019 _-.()~$";
    let seed = 7;
    const rnd = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2147483648), seed % n);
    const names = Array.from({ length: 600 }, () =>
      Array.from({ length: 1 + rnd(8) }, () => alphabet[rnd(alphabet.length)]).join(""),
    );
    const keys = names.map(asciiKey);
    let disagreements = 0;
    for (let i = 0; i < names.length; i++) {
      for (let j = i + 1; j < names.length; j += 7) {
        if (Math.sign(order.compareKeyed(names[i], keys[i], names[j], keys[j])) !== Math.sign(collator.compare(names[i], names[j]))) disagreements++;
      }
    }
    expect(disagreements).toBe(0);
  });
});

describe("names outside the fast path", () => {
  it.each(["über", "naïve", "日本", "tab\there", "x".repeat(3) + "1".repeat(41)])("%# %s has no key", (name) => {
    expect(asciiKey(name)).toBeNull();
  });

  it("are compared by the collator, also against fast names", () => {
    const names = ["Zebra", "über", "Ubahn", "apple", "Äpfel"];
    const keyed = names.map((n) => ({ n, k: order.key(n) }));
    keyed.sort((a, b) => order.compareKeyed(a.n, a.k, b.n, b.k));
    expect(keyed.map((x) => x.n)).toEqual(["Äpfel", "apple", "Ubahn", "über", "Zebra"]);
  });
});

describe("locales that order ASCII letters their own way", () => {
  it.each(["da", "cs", "lt"])("%s turns the fast path off and still sorts by its rules", (locale) => {
    const own = nameOrder(locale);
    expect(own.key("abc")).toBeNull();
  });

  it("Danish puts aa after z", () => {
    const own = nameOrder("da");
    expect(["aase", "zoo"].sort(own.compare)).toEqual(["zoo", "aase"]);
  });
});

describe("the system's locale", () => {
  const names = ["beta", "Zeta", "alpha", "Alpha2", "file10", "File2"];

  it("at C or POSIX, the collation the system names would put upper case first", () => {
    expect([...names].sort(nameOrder("en-US-u-va-posix").compare)).toEqual(["Alpha2", "File2", "Zeta", "alpha", "beta", "file10"]);
  });

  it.each(["en-US-u-va-posix", "en-US-POSIX", "C", "c", "POSIX", "C.UTF-8", "POSIX.utf8", "en-u-va-posix-kn"])(
    "%j falls back to the root collation: case is ignored, numbers by value",
    (locale) => {
      expect(isPosixLocale(locale)).toBe(true);
      const order = systemNameOrder(locale);
      expect([...names].sort(order.compare)).toEqual(["alpha", "Alpha2", "beta", "File2", "file10", "Zeta"]);
      const keyed = names.map((n) => ({ n, k: order.key(n) }));
      keyed.sort((a, b) => order.compareKeyed(a.n, a.k, b.n, b.k));
      expect(keyed.map((x) => x.n)).toEqual(["alpha", "Alpha2", "beta", "File2", "file10", "Zeta"]);
    },
  );

  it.each(["en-US", "de-DE", "da", "pt-BR", "ca", "cs-CZ", "posixland"])("%j is kept as it is", (locale) => {
    expect(isPosixLocale(locale)).toBe(false);
  });

  it("Danish stays Danish", () => {
    expect(["aase", "zoo"].sort(systemNameOrder("da").compare)).toEqual(["zoo", "aase"]);
  });
});
