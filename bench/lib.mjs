// Shared helpers for the benchmarks written for Node.

/** The middle value (the upper one of an even count). */
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Run in the page (page.evaluate): types `folder` into the path entry and
 * presses Enter; resolves once its rows are drawn, with the moment Enter was
 * pressed (performance.now()) and the milliseconds until the rows were drawn.
 */
export async function enterFolder(folder) {
  const input = document.getElementById("pathInput");
  const status = document.getElementById("status");
  input.value = folder;
  const start = performance.now();
  input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  await new Promise((done) => {
    const check = () => (status.textContent.includes("Loading") ? requestAnimationFrame(check) : done());
    requestAnimationFrame(check);
  });
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  return { start, ms: performance.now() - start };
}
