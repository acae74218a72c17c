// What a user would see go wrong with the window's layout, measured inside
// the page. Shared by the browser tests and the real-window tests: each
// function is self-contained so it can be sent as script text (`source`).

/**
 * Every place where the chrome, the view bar, the header, the rows or the
 * status bar run past the window or under the preview pane, where the filter
 * box is not wholly visible, or where the name column is not the widest
 * while the window leaves 220 px for it. Returns sentences; none means fine.
 */
export function layoutProblems() {
  const problems = [];
  const W = window.innerWidth;
  const H = window.innerHeight;
  const box = (e) => e.getBoundingClientRect();
  const shown = (e) => {
    const r = box(e);
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== "hidden";
  };
  const label = (e) =>
    e.id ? `#${e.id}` : `${e.tagName.toLowerCase()}${e.classList.length ? "." + [...e.classList].join(".") : ""} "${(e.textContent ?? "").trim().slice(0, 24)}"`;
  const px = (n) => Math.round(n * 10) / 10;
  function inside(selector, area, what, { vertical = false } = {}) {
    for (const e of document.querySelectorAll(selector)) {
      if (!shown(e)) continue;
      const r = box(e);
      if (r.left < area.left - 0.5 || r.right > area.right + 0.5) {
        problems.push(`${label(e)} spans x ${px(r.left)}..${px(r.right)}, outside ${what} (${px(area.left)}..${px(area.right)})`);
      }
      if (vertical && (r.top < area.top - 0.5 || r.bottom > area.bottom + 0.5)) {
        problems.push(`${label(e)} spans y ${px(r.top)}..${px(r.bottom)}, outside ${what} (${px(area.top)}..${px(area.bottom)})`);
      }
    }
  }

  const win = { left: 0, top: 0, right: W, bottom: H };
  const doc = document.documentElement;
  if (doc.scrollWidth > W || document.body.scrollWidth > W) problems.push(`the page is ${doc.scrollWidth} px wide in a ${W} px window`);
  inside("#app, #tabs, .toolbar, .main, #side, .content, #status", win, "the window", { vertical: true });
  inside(".tab, #addTab, .toolbar > :not(.hidden), .filter, #crumbs > *", win, "the window", { vertical: true });

  const preview = document.getElementById("preview");
  const content = document.querySelector(".content");
  const column = box(content);
  const paneShown = shown(preview);
  if (paneShown !== W >= 1050) problems.push(`the preview pane is ${paneShown ? "shown" : "hidden"} at ${W} px`);
  if (paneShown && column.right > box(preview).left + 0.5) {
    problems.push(`the content column ends at ${px(column.right)}, under the preview pane at ${px(box(preview).left)}`);
  }
  const area = { left: column.left, right: Math.min(column.right, paneShown ? box(preview).left : W, W), top: column.top, bottom: H };
  inside(".viewbar, .viewbar > *, .viewbar label, #sortChips .chip, #sortChips .rm", area, "the content column", { vertical: true });
  inside("#thead, #thead button, #list, #rows .row, #rows .row > *, #status > *", area, "the content column");
  inside("#crumbs > *", box(document.getElementById("crumbs")), "the breadcrumb bar");
  inside(".tab, #addTab", box(document.getElementById("tabs")), "the tab strip");

  // The filter box: inside the window and not covered at its corners.
  const filter = document.querySelector(".filter");
  const f = box(filter);
  for (const [x, y] of [[f.left + 3, f.top + 3], [f.right - 3, f.top + 3], [f.left + 3, f.bottom - 3], [f.right - 3, f.bottom - 3]]) {
    const hit = document.elementFromPoint(x, y);
    if (!hit || !filter.contains(hit)) problems.push(`the filter box is covered or off-screen at (${px(x)}, ${px(y)})`);
  }

  // The name column: the widest where it can have 220 px.
  const cells = [...(document.querySelector("#rows .row:not(.grp)")?.children ?? [])].filter(shown);
  if (cells.length > 0) {
    const [name, ...others] = cells.map((c) => box(c).width);
    const widest = Math.max(...others);
    if (name < 220 || name < widest) problems.push(`the name column is ${px(name)} px against ${px(widest)} px for another column`);
  }
  return problems;
}

/** The same function as script text for WebDriver's execute. */
export const layoutProblemsScript = `return (${layoutProblems.toString()})();`;
