import { describe, expect, it } from "vitest";
import { formatAge, formatDate, formatSize, typeText } from "../../page/src/formats";

describe("size", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10239, "10.0 KB"],
    [10240, "10 KB"],
    [1048064, "1024 KB"],
    [1048576, "1.0 MB"],
    [5 * 1024 ** 3, "5.0 GB"],
    [3 * 1024 ** 5, "3072 TB"],
  ])("%d bytes: %s", (n, out) => {
    expect(formatSize(n)).toBe(out);
  });
});

describe("date", () => {
  const now = new Date(2024, 5, 15, 14, 30).getTime();
  const at = (...parts: number[]) => new Date(2024, parts[0], parts[1], parts[2] ?? 0, parts[3] ?? 0).getTime() / 1000;
  it.each([
    [0, "—"],
    [at(5, 15, 9, 5), "Today 09:05"],
    [at(5, 15, 16, 0), "Today 16:00"],
    [at(5, 14, 23, 59), "14 Jun 2024"],
    [at(0, 2), "2 Jan 2024"],
  ])("%# %d: %s", (t, out) => {
    expect(formatDate(t, now, "en-GB")).toBe(out);
  });

  it("a time a day ahead on another day of the month is a date", () => {
    expect(formatDate(at(5, 16, 10), now, "en-GB")).toBe("16 Jun 2024");
  });
});

describe("relative age", () => {
  const now = 1_700_000_000_000;
  const ago = (days: number) => now / 1000 - days * 86400;
  it.each([
    [0, "—"],
    [ago(0.5), "today"],
    [ago(1), "yesterday"],
    [ago(1.99), "yesterday"],
    [ago(2), "2d ago"],
    [ago(29.9), "29d ago"],
    [ago(30), "1mo ago"],
    [ago(364), "12mo ago"],
    [ago(365), "1y ago"],
    [ago(800), "2y ago"],
  ])("%# %d: %s", (t, out) => {
    expect(formatAge(t, now)).toBe(out);
  });
});

describe("type text", () => {
  it.each([
    [{ is_dir: true, ext: "", project: "Rust" }, "Rust project"],
    [{ is_dir: true, ext: "", project: null }, "Folder"],
    [{ is_dir: false, ext: "gz", project: null }, "GZ file"],
    [{ is_dir: false, ext: "", project: null }, "File"],
  ])("%# %j: %s", (e, out) => {
    expect(typeText(e)).toBe(out);
  });
});
