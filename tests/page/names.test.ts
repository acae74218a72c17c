// Names are shown isolated, with every directional formatting character
// made visible: a name cannot reorder what it stands in, nor disguise itself.
import { describe, expect, it } from "vitest";

import { BIDI_CONTROLS, nameHtml, nameParts, nameText } from "../../page/src/names";
import { trashQuestion } from "../../page/src/wording";
import { shownVersion } from "../../page/src/updates";

const mark = (code: string, name: string) => `<span class="bidi" title="${code} ${name}">⟨${code === "U+202E" ? "RLO" : "?"}⟩</span>`;

describe("nameHtml", () => {
  it.each([
    ["plain", "report.pdf", "<bdi>report.pdf</bdi>"],
    ["markup", `<img src=x onerror="a">&'`, "<bdi>&lt;img src=x onerror=&quot;a&quot;&gt;&amp;&#39;</bdi>"],
    ["override", "invoice\u202Efdp.exe", `<bdi>invoice${mark("U+202E", "RIGHT-TO-LEFT OVERRIDE")}fdp.exe</bdi>`],
    ["right-to-left letters, no controls", "שלום.txt", "<bdi>שלום.txt</bdi>"],
    ["empty", "", "<bdi></bdi>"],
  ])("%s", (_, name, html) => {
    expect(nameHtml(name)).toBe(html);
  });

  it("shows each control as its own mark and leaves none in the markup", () => {
    const table: [string, string][] = [
      ["\u202A", "LRE"],
      ["\u202B", "RLE"],
      ["\u202C", "PDF"],
      ["\u202D", "LRO"],
      ["\u202E", "RLO"],
      ["\u2066", "LRI"],
      ["\u2067", "RLI"],
      ["\u2068", "FSI"],
      ["\u2069", "PDI"],
      ["\u200E", "LRM"],
      ["\u200F", "RLM"],
      ["\u061C", "ALM"],
    ];
    expect(table.length).toBe(BIDI_CONTROLS.size);
    for (const [control, name] of table) {
      const html = nameParts(`a${control}b${control}`);
      expect(html.match(new RegExp(`>⟨${name}⟩</span>`, "g"))?.length, name).toBe(2);
      expect(html).not.toMatch(/[\u202A-\u202E\u2066-\u2069\u200E\u200F\u061C]/);
      expect(html).toContain(`title="U+${control.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0")} `);
    }
  });

  it("leaves characters next to the controls alone", () => {
    // Zero-width joiner and no-break space are not directional.
    expect(nameParts("a\u200Db\u00A0c")).toBe("a\u200Db\u00A0c");
  });
});

describe("nameText", () => {
  it.each([
    ["report.pdf", "report.pdf"],
    ["שלום.txt", "\u2068שלום.txt\u2069"],
    ["invoice\u202Efdp.exe", "\u2068invoice⟨RLO⟩fdp.exe\u2069"],
    ["a\u2066b\u2069c", "\u2068a⟨LRI⟩b⟨PDI⟩c\u2069"],
  ])("%j", (name, text) => {
    expect(nameText(name)).toBe(text);
  });

  it("keeps the trash question in order", () => {
    expect(trashQuestion(["invoice\u202Efdp.exe"], "linux")).toBe("Move \"\u2068invoice⟨RLO⟩fdp.exe\u2069\" to the Trash?");
  });
});

describe("shownVersion", () => {
  it.each([
    ["0.3.0", "0.3.0"],
    ["1.0.0-" + "a".repeat(26), "1.0.0-" + "a".repeat(26)],
    ["1.0.0-" + "a".repeat(27), "1.0.0-" + "a".repeat(25) + "…"],
    ["1.0.0-" + "a".repeat(900_000), "1.0.0-" + "a".repeat(25) + "…"],
  ])("%s", (version, shown) => {
    expect(shownVersion(version)).toBe(shown);
  });
});
