// The one notice line near the bottom of the window. A new notice replaces the
// old one at once; errors stay longer so there is time to read them. This
// module keeps the notice and its timer; the toast view draws it.

import { invalidate } from "./redraw";

export const NOTICE_MS = 2600;
export const ERROR_NOTICE_MS = 6000;

export interface Notice {
  text: string;
  error: boolean;
  visible: boolean;
}

const current: Notice = { text: "", error: false, visible: false };
let hideTimer: ReturnType<typeof setTimeout> | undefined;

export function notice(text: string, isError = false): void {
  current.text = text;
  current.error = isError;
  current.visible = true;
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = setTimeout(
    () => {
      current.visible = false;
      invalidate("notice");
    },
    isError ? ERROR_NOTICE_MS : NOTICE_MS,
  );
  invalidate("notice");
}

/** The notice as it should be shown now. */
export function shownNotice(): Readonly<Notice> {
  return current;
}
