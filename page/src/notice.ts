// The one notice line near the bottom of the window. A new notice replaces the
// old one at once; errors stay longer so there is time to read them.

export const NOTICE_MS = 2600;
export const ERROR_NOTICE_MS = 6000;

let hideTimer: ReturnType<typeof setTimeout> | undefined;

export function notice(text: string, isError = false): void {
  const el = document.getElementById("toast");
  if (!el) return;
  el.textContent = text;
  el.className = isError ? "toast err" : "toast";
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = setTimeout(() => el.classList.add("hidden"), isError ? ERROR_NOTICE_MS : NOTICE_MS);
}
