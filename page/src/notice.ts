// The one notice line near the bottom of the window. A new notice replaces the
// old one at once; errors stay longer so there is time to read them. This
// module keeps the notice and its timer; the toast view draws it.

import { invalidate } from "./redraw";

export const NOTICE_MS = 2600;
export const ERROR_NOTICE_MS = 6000;

/** A button beside the notice's text ("Undo"), an action id of actions.ts. */
export interface NoticeButton {
  label: string;
  action: string;
}

export interface Notice {
  text: string;
  error: boolean;
  visible: boolean;
  button?: NoticeButton;
}

/** A notice with a button stays long enough to reach the button. */
export const BUTTON_NOTICE_MS = 8000;

const current: Notice = { text: "", error: false, visible: false };
let hideTimer: ReturnType<typeof setTimeout> | undefined;

export function notice(text: string, isError = false, button?: NoticeButton): void {
  current.text = text;
  current.error = isError;
  current.visible = true;
  current.button = button;
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = setTimeout(
    () => {
      current.visible = false;
      invalidate("notice");
    },
    button ? BUTTON_NOTICE_MS : isError ? ERROR_NOTICE_MS : NOTICE_MS,
  );
  invalidate("notice");
}

/** The notice as it should be shown now. */
export function shownNotice(): Readonly<Notice> {
  return current;
}
