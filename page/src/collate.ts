// The name order of the file list: the user locale's collation with numeric
// digit runs (file2 before file10) and base sensitivity (Readme = readme).
//
// Intl.Collator calls into ICU for every pair, and sorting 100000 names takes
// some 1.7 million comparisons. Most names are plain ASCII, whose order under the
// locale's collation is simple: punctuation in a fixed order, then numbers by
// value (leading zeros ignored), then letters without case. For such names
// the page builds a key whose plain string order equals the collator's; any
// other name is compared by the collator itself. At start the fast path
// checks itself against the collator and stays off where a locale orders
// ASCII differently (for example "aa" or "ch" as letters of their own).

export type NameKey = string | null;

export interface NameOrder {
  compare(a: string, b: string): number;
  /** A key for `name` when the fast path covers it, else null. */
  key(name: string): NameKey;
  /** Compares two names given their keys from `key`. */
  compareKeyed(a: string, ka: NameKey, b: string, kb: NameKey): number;
}

// ASCII punctuation and symbols in the primary order of the common collation.
const PUNCTUATION = " _-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
const NUMBER = 0x50;
const LONGEST_RUN = 40;

const CODE = new Uint16Array(128);
for (let i = 0; i < PUNCTUATION.length; i++) CODE[PUNCTUATION.charCodeAt(i)] = 0x21 + i;
for (let c = 0x41; c <= 0x5a; c++) CODE[c] = c + 0x20;
for (let c = 0x61; c <= 0x7a; c++) CODE[c] = c;

// Keys are built in a scratch buffer and made into a flat string at once:
// a key grown by concatenation is a rope that every comparison would first
// have to flatten.
const LONGEST_NAME = 400;
const scratch = new Uint16Array(LONGEST_NAME * 2);

/** The fast key of an ASCII name, or null for any other name. */
export function asciiKey(name: string): NameKey {
  const n = name.length;
  if (n > LONGEST_NAME) return null;
  let len = 0;
  let i = 0;
  while (i < n) {
    const c = name.charCodeAt(i);
    if (c >= 0x30 && c <= 0x39) {
      let end = i + 1;
      while (end < n) {
        const d = name.charCodeAt(end);
        if (d < 0x30 || d > 0x39) break;
        end++;
      }
      let start = i;
      while (start < end - 1 && name.charCodeAt(start) === 0x30) start++;
      const digits = end - start;
      if (digits > LONGEST_RUN) return null;
      // A number sorts by its count of digits, then digit by digit.
      scratch[len++] = NUMBER;
      scratch[len++] = 0x60 + digits;
      for (let k = start; k < end; k++) scratch[len++] = name.charCodeAt(k);
      i = end;
      continue;
    }
    const code = c < 128 ? CODE[c] : 0;
    if (code === 0) return null;
    scratch[len++] = code;
    i++;
  }
  return String.fromCharCode.apply(null, scratch.subarray(0, len) as unknown as number[]);
}

// Pairs whose order a locale may tailor: every printable ASCII character
// against every other, digraphs some languages treat as one letter, and
// letters some languages move.
function selfCheck(collator: Intl.Collator): boolean {
  const probes: string[] = [];
  for (let c = 0x20; c < 0x7f; c++) probes.push(String.fromCharCode(c));
  probes.push("aa", "ab", "az", "ch", "ci", "cz", "hz", "ll", "lm", "ly", "dz", "cs", "ij", "ia", "iz", "ya", "yz",
    "v", "w", "va", "wa", "za", "oe", "th", "ss", "sz", "ny", "nz", "gy", "lj", "nj", "a1", "a 1", "a-1", "10", "9");
  const keys = probes.map(asciiKey);
  for (let i = 0; i < probes.length; i++) {
    for (let j = 0; j < probes.length; j++) {
      const ki = keys[i] as string;
      const kj = keys[j] as string;
      const fast = ki < kj ? -1 : ki > kj ? 1 : 0;
      if (fast !== Math.sign(collator.compare(probes[i], probes[j]))) return false;
    }
  }
  return true;
}

/**
 * Whether a locale stands for the C or POSIX locale, whose collation is the
 * order of code points (every upper-case letter before any lower-case one)
 * and knows no base sensitivity.
 */
export function isPosixLocale(locale: string): boolean {
  return /^(c|posix)([._@-]|$)|-u-(?:.*-)?va-posix(?:-|$)|-posix(?:-|$)/i.test(locale);
}

/**
 * The name order for the system's locale. A system left at the C or POSIX
 * locale (a plain container, a minimal install, LANG=C.UTF-8) would sort
 * "Zeta" before "alpha"; names then follow the root collation, which has
 * no language of its own and ignores case as the list asks.
 */
export function systemNameOrder(systemLocale = new Intl.Collator().resolvedOptions().locale): NameOrder {
  // English has no tailoring of its own: its order is the root collation's.
  // Asked for "und", a web view falls back to its default locale, which is
  // the very POSIX locale left here.
  return nameOrder(isPosixLocale(systemLocale) ? "en" : systemLocale);
}

export function nameOrder(locales?: string | string[]): NameOrder {
  const collator = new Intl.Collator(locales, { numeric: true, sensitivity: "base" });
  const compare = collator.compare;
  const fast = selfCheck(collator);
  return {
    compare,
    key: fast ? asciiKey : () => null,
    compareKeyed(a, ka, b, kb) {
      if (ka !== null && kb !== null) return ka < kb ? -1 : ka > kb ? 1 : 0;
      return compare(a, b);
    },
  };
}
