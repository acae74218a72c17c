// The texts that name a place of the operating system (where deleted files
// go, the file manager). One table per platform, chosen by the bridge's
// `platform`: the Windows build keeps the Windows names word for word, the
// Linux build says what a Linux desktop calls the same places.

import type { Platform } from "./types";
import { nameText } from "./names";

export interface Wording {
  /** The menu item and the dialog button that move files away. */
  moveToBin: string;
  /** Where they go, as the dialog's question ends: "Move 3 items to the Trash?". */
  bin: string;
  /** The dialog's reassurance. */
  restore: string;
  /** The menu item that shows a file in the system's file manager. */
  showInFileManager: string;
  /** The preview pane's button that does the same. */
  paneShowInFileManager: string;
}

export const WORDING: Record<Platform, Wording> = {
  windows: {
    moveToBin: "Move to Recycle Bin",
    bin: "the Recycle Bin",
    restore: "You can restore from the Recycle Bin.",
    showInFileManager: "Show in File Explorer",
    paneShowInFileManager: "Show in Explorer",
  },
  linux: {
    moveToBin: "Move to Trash",
    bin: "the Trash",
    restore: "You can restore it from the Trash.",
    showInFileManager: "Show in Files",
    paneShowInFileManager: "Show in Files",
  },
};

/** One text of the table on each platform, as an action's label takes it. */
export function perPlatform(key: keyof Wording): Record<Platform, string> {
  return { windows: WORDING.windows[key], linux: WORDING.linux[key] };
}

/** The trash dialog's question: one name in double quotes, or the count. */
export function trashQuestion(names: string[], platform: Platform): string {
  const what = names.length === 1 ? `"${nameText(names[0])}"` : `${names.length} items`;
  return `Move ${what} to ${WORDING[platform].bin}?`;
}
