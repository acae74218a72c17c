// The window shows one local page of lists and text: the web features it
// never uses (WebGL, Web Audio, media playback and streams, WebRTC) are
// switched off in its web view, so their machinery costs no memory, while
// what the page does use still works.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { startQuarn, waitFor } from "./harness.mjs";

let quarn;
before(async () => {
  quarn = await startQuarn();
});
after(() => quarn?.stop());

test("the unused web features are off and the page still draws its rows", { timeout: 180_000 }, async () => {
  await waitFor("the home folder's rows", async () =>
    quarn.session.execute("return document.querySelectorAll('#rows .row').length > 0 || !!document.querySelector('#empty:not(.hidden)');"),
  );
  const features = await quarn.session.execute(`
    const canvas = document.createElement("canvas");
    return {
      webgl: !!(canvas.getContext("webgl") || canvas.getContext("webgl2")),
      canvas2d: !!canvas.getContext("2d"),
      audio: typeof window.AudioContext !== "undefined" || typeof window.webkitAudioContext !== "undefined",
      rtc: typeof window.RTCPeerConnection !== "undefined",
      storage: (() => { localStorage.setItem("quarn-footprint", "1"); return localStorage.getItem("quarn-footprint") === "1"; })(),
    };`);
  assert.deepEqual(features, { webgl: false, canvas2d: true, audio: false, rtc: false, storage: true });
});
