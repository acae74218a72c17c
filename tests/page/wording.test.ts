import { describe, expect, it } from "vitest";
import { labelOf } from "../../page/src/actions";
import { trashQuestion, WORDING } from "../../page/src/wording";

describe("the texts that name the system's places", () => {
  it.each([
    ["windows", ["a.txt"], 'Move "a.txt" to the Recycle Bin?'],
    ["windows", ["a", "b", "c"], "Move 3 items to the Recycle Bin?"],
    ["linux", ["a.txt"], 'Move "a.txt" to the Trash?'],
    ["linux", ["a", "b"], "Move 2 items to the Trash?"],
  ] as const)("on %s the trash question for %j is %j", (platform, names, question) => {
    expect(trashQuestion([...names], platform)).toBe(question);
  });

  it("keep the Windows texts and say what Linux calls the same places", () => {
    expect(WORDING.windows).toEqual({
      moveToBin: "Move to Recycle Bin",
      bin: "the Recycle Bin",
      restore: "You can restore from the Recycle Bin.",
      showInFileManager: "Show in File Explorer",
      paneShowInFileManager: "Show in Explorer",
    });
    expect(WORDING.linux).toEqual({
      moveToBin: "Move to Trash",
      bin: "the Trash",
      restore: "You can restore it from the Trash.",
      showInFileManager: "Show in Files",
      paneShowInFileManager: "Show in Files",
    });
  });

  it("are the labels of the actions that use them", () => {
    expect(labelOf("trash", "linux")).toBe("Move to Trash");
    expect(labelOf("showInExplorer", "linux")).toBe("Show in Files");
    expect(labelOf("showInExplorer", "windows")).toBe("Show in File Explorer");
    expect(labelOf("paneShowInExplorer", "linux")).toBe("Show in Files");
    expect(labelOf("paneShowInExplorer", "windows")).toBe("Show in Explorer");
  });
});
