// The browser test: the built pages served on 127.0.0.1, opened in Debian's
// headless Chromium through the DevTools protocol (puppeteer-core). Each
// program also runs natively; every picture it saves is read off the page's
// canvas at that moment and compared, pixel for pixel, with the native PNG
// of the same name: the demo's ten scenes, the examples, a fatal message.
// Long programs run with the page's fast=1 (the emulated clock skips ahead,
// as headless natively), which changes no picture; the live demo, the frame
// loop and the input program run in real time. Keys and mouse moves sent
// through the protocol must reach the program: the demo's cursor moves. The
// page's budgets (bytes transferred, first scene on screen, presentation
// time per frame) are measured and printed, not judged: speed is not a test.
//
//   node tests/web/browser_test.mjs --web build/wasm/web --native build/default
//        [--chromium /usr/bin/chromium] [--out build/browser-test]
//        [--page-picture docs/web-page.png [--page-scene sprites]]   (the README's picture)
//        [--times 1]   (how long each part took)
//        [--parts input,frames]   (only these parts)
//        [--outside build/web-outside]   (pages made as a user makes them,
//        by scripts/browser-test: cmake/ from a project outside the tree
//        against the installed browser build, qvcc/ by qvcc --web)
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createRequire } from "node:module";

import { gifBlocks, gifDifference, sameDelays } from "./gif_blocks.mjs";
import { readPng, writePng } from "./png_files.mjs";
import { serve } from "./static_server.mjs";

const options = { web: "build/wasm/web", native: "build/default", chromium: "/usr/bin/chromium", out: "build/browser-test", modules: "build/npm/node_modules" };
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const require = createRequire(resolve(options.modules) + "/");
const puppeteer = require("puppeteer-core");

const results = { passed: 0, failed: 0 };
function check(name, ok, detail = "") {
  if (ok) results.passed += 1;
  else results.failed += 1;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// Runs a native program in a folder of its own; returns the folder.
function runNative(name, program, args, env = {}) {
  const dir = join(options.out, "native", name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  try {
    execFileSync(resolve(program), args, { cwd: dir, stdio: ["ignore", "pipe", "pipe"], timeout: 60000, env: { ...process.env, ...env } });
  } catch (error) {
    if (error.status === null) throw error;  // killed, not an exit code
  }
  return dir;
}

// Compares a canvas picture (RGBA bytes) with a native PNG; on a mismatch
// writes actual, expected and a difference picture.
function comparePicture(name, shot, pngPath) {
  let expected;
  try {
    expected = readPng(readFileSync(pngPath));
  } catch (error) {
    check(name, false, `no native picture ${pngPath} (${error.message})`);
    return false;
  }
  return compareWith(name, shot, expected, "native");
}

// RGB bytes of a canvas picture.
function rgbOf(shot) {
  const rgb = new Uint8Array(shot.width * shot.height * 3);
  for (let i = 0; i < shot.width * shot.height; ++i) rgb.set(shot.data.subarray(i * 4, i * 4 + 3), i * 3);
  return rgb;
}

// Compares a canvas picture with `expected` ({ width, height, rgb }).
function compareWith(name, shot, expected, what) {
  if (shot.width !== expected.width || shot.height !== expected.height) {
    check(name, false, `canvas ${shot.width} x ${shot.height}, ${what} ${expected.width} x ${expected.height}`);
    return false;
  }
  let first = -1;
  let count = 0;
  const difference = new Uint8Array(shot.width * shot.height * 3);
  for (let i = 0; i < shot.width * shot.height; ++i) {
    const a = i * 4;
    const e = i * 3;
    const same = shot.data[a] === expected.rgb[e] && shot.data[a + 1] === expected.rgb[e + 1] &&
                 shot.data[a + 2] === expected.rgb[e + 2] && shot.data[a + 3] === 255;
    if (!same) {
      if (first < 0) first = i;
      count += 1;
      difference[e] = 255;
    }
  }
  if (count === 0) {
    check(name, true, `${shot.width} x ${shot.height}, every pixel as ${what === "native" ? "natively" : "expected"}`);
    return true;
  }
  const base = join(options.out, name.replace(/[^A-Za-z0-9_.-]+/g, "_"));
  writeFileSync(base + "-actual.png", writePng(shot.width, shot.height, rgbOf(shot)));
  writeFileSync(base + "-expected.png", writePng(shot.width, shot.height, expected.rgb));
  writeFileSync(base + "-difference.png", writePng(shot.width, shot.height, difference));
  const x = first % shot.width;
  const y = Math.floor(first / shot.width);
  check(name, false, `${count} pixels differ, the first at (${x}, ${y}): canvas ` +
        `${Array.from(shot.data.subarray(first * 4, first * 4 + 3))}, ${what} ${Array.from(expected.rgb.subarray(first * 3, first * 3 + 3))}; ` +
        `pictures in ${base}-*.png`);
  return false;
}

// In every page: each picture the program saves is read off the canvas at
// once, before the program goes on.
function captureScript() {
  window.__shots = [];
  window.addEventListener("quorvan-picture", (event) => {
    const canvas = document.getElementById("monitor");
    const context = canvas.getContext("2d");
    const image = context.getImageData(0, 0, canvas.width, canvas.height);
    window.__shots.push({ path: event.detail.path, width: image.width, height: image.height, data: image.data });
  });
}

async function shotsOf(page) {
  const shots = await page.evaluate(() => window.__shots.map((s) => {
    let text = "";
    for (let i = 0; i < s.data.length; i += 32768) text += String.fromCharCode.apply(null, s.data.subarray(i, i + 32768));
    return { path: s.path, width: s.width, height: s.height, data: btoa(text) };
  }));
  return shots.map((s) => ({ ...s, data: new Uint8Array(Buffer.from(s.data, "base64")) }));
}

// The canvas as it is now.
async function canvasOf(page) {
  const shot = await page.evaluate(() => {
    const canvas = document.getElementById("monitor");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let text = "";
    for (let i = 0; i < image.data.length; i += 32768) text += String.fromCharCode.apply(null, image.data.subarray(i, i + 32768));
    return { width: image.width, height: image.height, data: btoa(text) };
  });
  return { ...shot, data: new Uint8Array(Buffer.from(shot.data, "base64")) };
}

// Opens `file`, counting the bytes that come over the network. `args`
// replaces the page's own arguments; `fast` runs the program as fast as it
// goes. Without either the page is opened as a visitor opens it.
async function openPage(browser, server, file, { args, fast = false, hold = 0, viewport = { width: 1100, height: 800 }, settings = {} } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  const transfer = { bytes: 0 };
  session.on("Network.loadingFinished", (event) => { transfer.bytes += event.encodedDataLength; });
  await page.evaluateOnNewDocument(captureScript);
  const query = [];
  if (args !== undefined) query.push(`args=${encodeURIComponent(args)}`);
  if (hold !== null) query.push(`hold=${hold}`);
  if (fast) query.push("fast=1");
  for (const [name, value] of Object.entries(settings)) query.push(`${name}=${encodeURIComponent(value)}`);
  await page.goto(server.url + file + (query.length ? "?" + query.join("&") : ""), { waitUntil: "load" });
  return { page, errors, transfer };
}

async function waitForExit(page, milliseconds = 30000) {
  await page.waitForFunction(() => window.QuorvanPage.stats.exitCode !== null, { timeout: milliseconds, polling: 50 });
  return page.evaluate(() => window.QuorvanPage.stats);
}

function outputOf(page) {
  return page.evaluate(() => document.getElementById("output").textContent);
}

async function comparePictures(label, page, nativeDir) {
  const shots = await shotsOf(page);
  check(`${label}: the page saw the program's pictures`, shots.length > 0, `${shots.length} picture(s)`);
  shots.forEach((shot, index) => comparePicture(`${label}: picture ${index} (${shot.path})`, shot, join(nativeDir, shot.path)));
}

// Presentation times of the frames at width x height that did not resize
// the canvas (a mode set does, once).
function presentation(stats, width, height) {
  const times = stats.presentMs.filter((f) => f.width === width && f.height === height && !f.resized).map((f) => f.ms).sort((a, b) => a - b);
  if (times.length === 0) return { frames: 0 };
  return { frames: times.length, median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)],
           max: times[times.length - 1], over2: times.filter((t) => t >= 2).length };
}

const figures = {};
const demoProgram = () => join(options.native, "demo/quorvan-demo");

// The whole demo: each of its ten scenes ends with a picture, which must
// equal the native picture of the same scene index.
async function demoScenes(browser, server) {
  const nativeDir = runNative("quorvan-demo", demoProgram(), ["--out", "pictures"]);
  const nativeFiles = readdirSync(join(nativeDir, "pictures")).filter((f) => /^[0-9]+-.*\.png$/.test(f));
  const { page, errors } = await openPage(browser, server, "quorvan-demo.html", { args: "--out pictures", fast: true });
  const stats = await waitForExit(page, 60000);
  check("demo: ends as natively", stats.exitCode === 0 && errors.length === 0, `exit code ${stats.exitCode}${errors.length ? ", " + errors.join("; ") : ""}`);
  const shots = await shotsOf(page);
  check("demo: a picture for each of the ten scenes, as natively", shots.length === 10 && nativeFiles.length === 10,
        `${shots.length} in the page, ${nativeFiles.length} natively`);
  for (let scene = 1; scene <= Math.max(shots.length, nativeFiles.length); ++scene) {
    const file = nativeFiles.find((f) => f.startsWith(`${scene}-`));
    const shot = shots[scene - 1];
    if (!file || !shot || shot.path !== `pictures/${file}`) {
      check(`demo: scene ${scene}`, false, `page ${shot ? shot.path : "none"}, native ${file || "none"}`);
      continue;
    }
    comparePicture(`demo: scene ${scene} (${file})`, shot, join(nativeDir, "pictures", file));
  }
  figures.demoFast = { ms: stats.exitAt - stats.started, ...presentation(stats, 640, 480) };
  figures.demoSlow = stats.presentMs.filter((f) => f.ms >= 2 && !f.resized && f.width === 640 && f.height === 480);
  await page.close();
}

// The demo as a visitor opens it, three times: what it transfers, and how
// soon its first scene is on screen.
async function demoBudgets(browser, server) {
  // The first scene's mode, and two frames in it: the one that came first
  // and the one after it, by when the scene's first drawing is shown.
  const firstScene = () => {
    const stats = window.QuorvanPage.stats;
    const mode = stats.modes.find((m) => !/text/.test(m.label));
    return mode && stats.presentMs.filter((f) => f.at >= mode.at).length >= 2;
  };
  figures.visits = [];
  for (let visit = 0; visit < 3; ++visit) {
    const { page, errors, transfer } = await openPage(browser, server, "quorvan-demo.html", { hold: null });
    await page.waitForFunction(firstScene, { timeout: 30000, polling: 10 });
    const { stats, loaded } = await page.evaluate(() => ({ stats: window.QuorvanPage.stats, loaded: performance.getEntriesByType("navigation")[0].loadEventEnd }));
    const mode = stats.modes.find((m) => !/text/.test(m.label));
    const inMode = stats.presentMs.filter((f) => f.at >= mode.at);
    figures.visits.push({ bytes: transfer.bytes, mode: mode.label, at: mode.at, next: inMode[1].at, loaded, running: stats.runningAt });
    if (visit === 0) {
      const text = await page.evaluate(() => document.body.innerText);
      check("demo: the page shows the mode and how to give it the keyboard",
            /Mode [0-9A-F]+h/.test(text) && /give it the keyboard/.test(text) && errors.length === 0, errors.join("; "));
    }
    await page.close();
  }
  if (options["page-picture"]) {
    // The page as a visitor sees it, one scene's picture held on screen.
    const { page } = await openPage(browser, server, "quorvan-demo.html",
      { args: `--out pictures --scene ${options["page-scene"] || "sprites"}`, fast: true, hold: 60000, viewport: { width: 700, height: 660 } });
    await page.waitForFunction(() => window.QuorvanPage.stats.pictures.length > 0, { timeout: 30000 });
    await page.screenshot({ path: options["page-picture"] });
    await page.close();
  }
}

// The live demo's cursor scene (--window): mouse moves sent through the
// protocol move the software cursor, a key ends the scene. Each move goes
// over the plain face of the dialog, where moving the cursor from a to b
// changes nothing but the two places: what was under it comes back at a,
// and the cursor's pixels show at b.
async function demoCursor(browser, server) {
  // The dialog's face colour, from the native picture of the scene.
  const nativeDir = runNative("quorvan-demo-cursor", demoProgram(), ["--out", "pictures", "--scene", "cursor"]);
  const native = readPng(readFileSync(join(nativeDir, "pictures/7-cursor.png")));
  const plain = [565, 345];
  const face = Array.from(native.rgb.subarray((plain[1] * native.width + plain[0]) * 3, (plain[1] * native.width + plain[0]) * 3 + 3)).join(",");
  const { page, errors } = await openPage(browser, server, "quorvan-demo.html", { args: "--window --scene cursor --out pictures" });
  // Until the dialog is drawn.
  await page.waitForFunction((x, y, face) => {
    const canvas = document.getElementById("monitor");
    if (canvas.width !== 640 || canvas.height !== 480) return false;
    const d = canvas.getContext("2d").getImageData(x, y, 1, 1).data;
    return `${d[0]},${d[1]},${d[2]}` === face;
  }, { timeout: 30000, polling: 10 }, plain[0], plain[1], face);
  const canvas = await page.$("#monitor");
  const box = await canvas.boundingBox();
  const size = await page.evaluate(() => [document.getElementById("monitor").width, document.getElementById("monitor").height]);
  const at = (p) => [box.x + ((p[0] + 0.5) * box.width) / size[0], box.y + ((p[1] + 0.5) * box.height) / size[1]];
  await page.mouse.click(...at([370, 200]));  // gives the monitor the keyboard and the mouse
  let before = await canvasOf(page);
  const pixel = (shot, p) => Array.from(shot.data.subarray((p[1] * shot.width + p[0]) * 4, (p[1] * shot.width + p[0]) * 4 + 3)).join(",");
  // Around the hot spot: the cursor's pixels (11 x 16 at most) and a margin.
  const around = [-2, 14, -2, 18];
  // The cursor is at p: there is something other than the face around p,
  // all of it right of and below p, within the cursor's size. (Where the
  // hot spot is within the cursor's picture is the demo's business; the
  // moves below pin the cursor to the mouse pixel for pixel.)
  const cursorAt = (shot, p) => {
    let seen = 0;
    for (let dy = around[2]; dy < around[3]; ++dy) {
      for (let dx = around[0]; dx < around[1]; ++dx) {
        if (pixel(shot, [p[0] + dx, p[1] + dy]) === face) continue;
        if (dx < 0 || dy < 0 || dx > 10 || dy > 15) return false;
        ++seen;
      }
    }
    return seen > 0;
  };
  // Sends the move until the program shows the cursor at p, as cursorAt
  // has it (the first move may come before the demo has found its mouse
  // driver). The move goes through p + 1 first, and a frame may show the
  // cursor there before the last move arrives, so waiting for anything at
  // all near p is not enough.
  const moveTo = async (p) => {
    for (let attempt = 0; attempt < 8; ++attempt) {
      await page.mouse.move(...at([p[0] + 1, p[1]]));
      await page.mouse.move(...at(p));
      const shown = await page.waitForFunction((x, y, around, face) => {
        const w = around[1] - around[0], h = around[3] - around[2];
        const d = document.getElementById("monitor").getContext("2d").getImageData(x + around[0], y + around[2], w, h).data;
        let seen = 0;
        for (let i = 0; i < d.length; i += 4) {
          if (`${d[i]},${d[i + 1]},${d[i + 2]}` === face) continue;
          const dx = (i / 4) % w + around[0], dy = Math.floor(i / 4 / w) + around[2];
          if (dx < 0 || dy < 0 || dx > 10 || dy > 15) return false;
          ++seen;
        }
        return seen > 0;
      }, { timeout: 250, polling: 10 }, p[0], p[1], around, face).then(() => true, () => false);
      if (shown) return canvasOf(page);
    }
    return canvasOf(page);
  };
  const path = [[380, 210], [520, 300], [450, 250]];
  let from = null;
  for (const p of path) {
    const after = await moveTo(p);
    if (!cursorAt(after, p)) {
      check(`demo: a mouse move to (${p}) moves the cursor there`, false, "no cursor there on the canvas");
      from = null;
    } else if (from === null) {
      check(`demo: a mouse move to (${p}) moves the cursor there`, true);
    } else {
      // What was at a is now at b, and the other way round.
      const expected = rgbOf(before);
      const rgb = rgbOf(before);
      for (let dy = around[2]; dy < around[3]; ++dy) {
        for (let dx = around[0]; dx < around[1]; ++dx) {
          const a = ((from[1] + dy) * before.width + from[0] + dx) * 3;
          const b = ((p[1] + dy) * before.width + p[0] + dx) * 3;
          expected.set(rgb.subarray(b, b + 3), a);
          expected.set(rgb.subarray(a, a + 3), b);
        }
      }
      compareWith(`demo: a mouse move from (${from}) to (${p}) moves the cursor there`, after,
                  { width: before.width, height: before.height, rgb: expected }, "expected");
    }
    before = after;
    from = cursorAt(after, p) ? p : null;
  }
  await page.keyboard.press("Space");
  const stats = await waitForExit(page, 10000).catch(() => null);
  const start = stats && stats.modes.find((m) => /^101h/.test(m.label));
  const picture = stats && stats.pictures[0];
  // Left alone the scene ends after 180 frames.
  check("demo: a key ends the live scene early", stats !== null && stats.exitCode === 0 && errors.length === 0 && picture &&
        picture.retrace - start.retrace < 170, stats ? `after ${picture ? picture.retrace - start.retrace : "-"} retraces, exit code ${stats.exitCode}` : "the demo did not end");
  const [shot] = await shotsOf(page);
  if (shot) compareWith("demo: the live scene's picture is the canvas last seen", shot, { width: before.width, height: before.height, rgb: rgbOf(before) }, "expected");
  await page.close();
}

// The examples run to their end, each picture as natively.
async function examples(browser, server) {
  for (const name of ["plasma", "scroller", "textpage"]) {
    const nativeDir = runNative(name, join(options.native, "examples", name), []);
    const { page, errors } = await openPage(browser, server, `${name}.html`, { args: "", fast: true });
    const stats = await waitForExit(page);
    check(`${name}: ends as natively`, stats.exitCode === 0 && errors.length === 0, `exit code ${stats.exitCode}${errors.length ? ", " + errors.join("; ") : ""}`);
    await comparePictures(name, page, nativeDir);
    await page.close();
  }
}

async function missingFont(browser, server) {
  const nativeDir = runNative("missing_font", join(options.native, "tests/web/missing_font"), ["missing-font.png"]);
  const { page, errors } = await openPage(browser, server, "missing_font.html", { args: "missing-font.png" });
  const stats = await waitForExit(page);
  const output = await outputOf(page);
  check("missing font: the fatal message and exit code", stats.exitCode === 1 && /Error loading font! File not found!/.test(output) && errors.length === 0,
        `exit code ${stats.exitCode}, mode ${stats.mode}`);
  // The program saves its picture after its end (atexit), when the page has
  // shown its last frame: the canvas must hold that picture.
  comparePicture("missing font: the text screen with the fatal message", await canvasOf(page), join(nativeDir, "missing-font.png"));
  await page.close();
}

// A program that paces itself by polling port 3DAh runs at the refresh
// rate: every retrace seen once, none missed, none twice.
async function polling(browser, server) {
  const { page, errors } = await openPage(browser, server, "frame_loop.html", { args: "poll 120 poll.png" });
  const stats = await waitForExit(page);
  const output = await outputOf(page);
  const mode = stats.modes.find((m) => /^101h/.test(m.label));
  const seconds = mode ? (stats.exitAt - mode.at) / 1000 : 0;
  // Each frame sees the next retrace; a page the browser held up at its end
  // may finish up to three latched retraces behind the clock.
  const counted = /poll: (\d+) retraces, (\d+) frames drawn/.exec(output);
  const retraces = counted ? Number(counted[1]) : 0;
  check("polling: 120 frames paced by port 3DAh take 120 retraces",
        stats.exitCode === 0 && counted && Number(counted[2]) === 120 && retraces >= 120 && retraces <= 123 &&
        stats.frames >= 100 && errors.length === 0,
        `${output.trim()}; ${stats.frames} frames presented, ${seconds ? (120 / seconds).toFixed(1) : "-"} frames a second`);
  await page.close();
}

async function frames(browser, server) {
  const nativeDir = runNative("frame_loop", join(options.native, "tests/web/frame_loop"), ["wait", "120", "frame-loop.png"]);
  let { page, errors } = await openPage(browser, server, "frame_loop.html", { args: "wait 120 frame-loop.png" });
  let stats = await waitForExit(page);
  check("frames: a program that waits for retrace shows its frames", stats.exitCode === 0 && stats.frames >= 100 && errors.length === 0,
        `${stats.frames} frames presented, exit code ${stats.exitCode}`);
  await comparePictures("frames", page, nativeDir);
  figures.loop = presentation(stats, 640, 480);
  figures.loopSlow = stats.presentMs.filter((f) => f.ms >= 2 && !f.resized && f.width === 640 && f.height === 480);
  await page.close();
  ({ page, errors } = await openPage(browser, server, "frame_loop.html", { args: "busy 60 busy.png" }));
  stats = await waitForExit(page);
  check("frames: a program that never waits still shows its frames", stats.exitCode === 0 && stats.frames >= 30 && errors.length === 0,
        `${stats.frames} frames presented in 60 retraces`);
  await page.close();
}

// Press and release counts of interrupt 33h 05h/06h as the input program
// reports them: for each button, the totals and where the last press and
// release were.
function clickCounts(output) {
  const counts = {};
  for (const line of output.split("\n")) {
    const m = /^(press|release) (\d) (\d+) (-?\d+) (-?\d+)$/.exec(line);
    if (!m) continue;
    const c = counts[m[2]] || (counts[m[2]] = { press: 0, release: 0, pressAt: "", releaseAt: "" });
    c[m[1]] += Number(m[3]);
    c[m[1] + "At"] = `${m[4]},${m[5]}`;
  }
  return counts;
}

async function input(browser, server, label = "input", file = "input_echo.html") {
  const { page, errors } = await openPage(browser, server, file, { args: "input-echo.png" });
  await page.waitForFunction(() => /ready|not served/.test(document.getElementById("output").textContent) || window.QuorvanPage.stats.exitCode !== null, { timeout: 30000 });
  if (/not served/.test(await outputOf(page))) {
    check(`${label}: interrupts 16h and 33h are served`, false);
    await page.close();
    return;
  }
  // The program says it is ready before its first frame has given the
  // canvas the program's size; a point computed from the page's own size
  // would land elsewhere.
  await page.waitForFunction(() => { const c = document.getElementById("monitor"); return c.width === 640 && c.height === 480; },
                             { timeout: 30000, polling: 10 });
  const canvas = await page.$("#monitor");
  const box = await canvas.boundingBox();
  const size = await page.evaluate(() => [document.getElementById("monitor").width, document.getElementById("monitor").height]);
  // The middle of picture pixel (x, y), wherever the page drew the canvas.
  const at = (x, y) => [box.x + ((x + 0.5) * box.width) / size[0], box.y + ((y + 0.5) * box.height) / size[1]];
  await page.mouse.click(...at(320, 240));  // gives the monitor the keyboard
  // The cursor is where the program last put it: its last report, not any
  // line before, names the place.
  const cursorAt = (line) => {
    const cursor = document.getElementById("output").textContent.split("\n").filter((l) => l.startsWith("cursor "));
    return cursor.length > 0 && cursor[cursor.length - 1].startsWith(line + " ");
  };
  for (const [x, y] of [[100, 200], [639, 0], [320, 240]]) {
    await page.mouse.move(...at(x, y));
    const seen = await page.waitForFunction(cursorAt, { timeout: 5000, polling: 10 }, `cursor ${x} ${y}`).then(() => true, () => false);
    check(`${label}: a mouse move to (${x}, ${y}) moves the cursor there`, seen);
  }
  // A finger on the monitor is the mouse with its left button down.
  const touch = await page.createCDPSession();
  await touch.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  const [tx, ty] = at(200, 100);
  await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: tx, y: ty }] });
  const touched = await page.waitForFunction(() => document.getElementById("output").textContent.includes("cursor 200 100 buttons 1"),
                                             { timeout: 5000 }).then(() => true, () => false);
  await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  check(`${label}: a touch at (200, 100) is the mouse there with its left button down`, touched);
  await touch.send("Emulation.setTouchEmulationEnabled", { enabled: false });
  // Every press and release is counted at its own place, however close
  // together they come: the click and the touch above, then these.
  const expected = { 0: 2, 1: 0 };
  const clicks = [
    { name: "a click", button: 0, clicks: 1, at: [100, 200], send: async () => page.mouse.click(...at(100, 200)) },
    { name: "three clicks at once", button: 0, clicks: 3, at: [200, 100], send: async () => {
      await page.mouse.move(...at(200, 100));
      for (let i = 0; i < 3; ++i) { await page.mouse.down(); await page.mouse.up(); }
    } },
    { name: "a click and a move away at once", button: 0, clicks: 1, at: [300, 150], send: async () => {
      await page.mouse.move(...at(300, 150));
      await page.mouse.down();
      await page.mouse.up();
      await page.mouse.move(...at(400, 300));
    } },
    { name: "a right click", button: 1, clicks: 1, at: [639, 479], send: async () => page.mouse.click(...at(639, 479), { button: "right" }) },
  ];
  for (const c of clicks) {
    await c.send();
    expected[c.button] += c.clicks;
    const want = expected[c.button];
    const counted = await page.waitForFunction((button, want) => {
      let press = 0, release = 0;
      for (const line of document.getElementById("output").textContent.split("\n")) {
        const m = /^(press|release) (\d) (\d+) /.exec(line);
        if (m && Number(m[2]) === button) m[1] === "press" ? (press += Number(m[3])) : (release += Number(m[3]));
      }
      return press >= want && release >= want;
    }, { timeout: 5000, polling: 10 }, c.button, want).then(() => true, () => false);
    const counts = clickCounts(await outputOf(page))[c.button] || {};
    const place = c.at.join(",");
    check(`${label}: ${c.name} is counted by interrupt 33h 05h and 06h at its place`,
          counted && counts.press === want && counts.release === want && counts.pressAt === place && counts.releaseAt === place,
          `${counts.press || 0} presses, last at ${counts.pressAt || "-"}; ${counts.release || 0} releases, last at ${counts.releaseAt || "-"}; expected ${want} at ${place}`);
  }
  await page.keyboard.press("KeyA");
  const key = await page.waitForFunction(() => document.getElementById("output").textContent.includes("key 1E61"), { timeout: 5000 }).then(() => true, () => false);
  check(`${label}: the A key reaches interrupt 16h as 1E61h`, key);
  await page.keyboard.press("Escape");
  const stats = await waitForExit(page, 10000).catch(() => null);
  check(`${label}: Esc ends the program`, stats !== null && stats.exitCode === 0 && errors.length === 0);
  // Nothing counted twice.
  const final = clickCounts(await outputOf(page));
  check(`${label}: no press or release counted twice`,
        Object.keys(expected).every((b) => (final[b] || { press: 0 }).press === expected[b] && (final[b] || { release: 0 }).release === expected[b]),
        JSON.stringify(final));
  await page.close();
}

// Keys pressed on the page reach the program's interrupt 9 handler as make
// and break bytes at port 60h, and a held key stays held until its release.
async function scanCodes(browser, server) {
  const { page, errors } = await openPage(browser, server, "scan_codes.html", {});
  await page.waitForFunction(() => /ready/.test(document.getElementById("output").textContent) || window.QuorvanPage.stats.exitCode !== null, { timeout: 30000 });
  await (await page.$("#monitor")).click();  // gives the monitor the keyboard
  const seen = (line) => page.waitForFunction((l) => document.getElementById("output").textContent.includes(l), { timeout: 5000 }, line).then(() => true, () => false);
  await page.keyboard.down("KeyA");
  check("scan codes: A pressed reaches interrupt 9 as 1Eh", await seen("code 1E A held"));
  await page.keyboard.press("ArrowLeft");
  check("scan codes: the left arrow comes as E0h 4Bh, A still held", await seen("code 4B A held") && (await outputOf(page)).includes("code E0 A held"));
  await page.keyboard.up("KeyA");
  check("scan codes: A released is 9Eh", await seen("code 9E\n"));
  await page.keyboard.press("Escape");
  const stats = await waitForExit(page, 10000).catch(() => null);
  check("scan codes: Esc's break code ends the program", stats !== null && stats.exitCode === 0 && errors.length === 0);
  await page.close();
}

// "Save PNG" on a page: the download is the picture on the canvas, indexed.
async function savePng(page, label) {
  const folder = resolve(join(options.out, "downloads", label.replace(/[^A-Za-z0-9_.-]+/g, "_")));
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  const shown = await canvasOf(page);
  await page.click("#save-png");
  let files = [];
  for (let waited = 0; waited < 5000 && !files.some((f) => f.endsWith(".png")); waited += 50) {
    await new Promise((done) => setTimeout(done, 50));
    files = readdirSync(folder);
  }
  const file = files.find((f) => f.endsWith(".png"));
  if (!file) {
    check(`${label}: "Save PNG" downloads the picture`, false, "no file downloaded");
    return;
  }
  const bytes = readFileSync(join(folder, file));
  check(`${label}: "Save PNG" downloads an indexed PNG`, bytes[25] === 3, `${file}, colour type ${bytes[25]}`);
  compareWith(`${label}: "Save PNG" holds the picture on the canvas`, shown, readPng(bytes), "downloaded");
}

// "Record GIF" on a page: started while the program waits on its text
// screen, stopped by the program's end; the download must be the file
// QUORVAN_RECORD writes natively for the same run, frame for frame: the
// same logical screen and global table, and each frame's rectangle, colour
// table and compressed pixels byte for byte. The frames' delays come from
// the real-time retrace clock, natively and on the page, so a host that
// holds the program up a frame period moves a delay by a centisecond (two
// native runs on a loaded machine differ so too); they are counted, not
// compared. (The waiting text screen is left out of both.)
async function recordGif(browser, server) {
  const nativeDir = runNative("recorded_run", join(options.native, "tests/web/recorded_run"), [], { QUORVAN_RECORD: "run.gif" });
  const expected = readFileSync(join(nativeDir, "run.gif"));
  const folder = resolve(join(options.out, "downloads", "record-gif"));
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  let { page, errors } = await openPage(browser, server, "recorded_run.html", { args: "key", fast: true });
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await page.waitForFunction(() => /waiting for a key/.test(document.getElementById("output").textContent), { timeout: 30000, polling: 50 });
  await page.click("#record-gif");
  const label = await page.$eval("#record-gif", (b) => b.textContent);
  await page.focus("#monitor");
  await page.keyboard.press("Space");
  const stats = await waitForExit(page);
  let files = [];
  for (let waited = 0; waited < 5000 && !files.some((f) => f.endsWith(".gif")); waited += 50) {
    await new Promise((done) => setTimeout(done, 50));
    files = readdirSync(folder);
  }
  const file = files.find((f) => f.endsWith(".gif"));
  check("record GIF: the button starts a recording and the program's end completes it",
        label === "Stop recording" && stats.exitCode === 0 && stats.recordings.length === 1 && stats.recordings[0].ok && errors.length === 0,
        `button "${label}", exit code ${stats.exitCode}, ${stats.recordings.length} recording(s)`);
  if (!file) {
    check("record GIF: the recording is downloaded", false, "no file downloaded");
  } else {
    const actual = readFileSync(join(folder, file));
    let difference;
    try {
      difference = gifDifference(actual, expected, { ignoreDelays: true });
    } catch (error) {
      difference = error.message;
    }
    if (difference) writeFileSync(join(folder, "native.gif"), expected);
    const delays = difference ? null : sameDelays(actual, expected);
    check("record GIF: the page's recording is the native recording of the same run, frame for frame", difference === null,
          difference ? `${difference} (${file} and native.gif in ${folder})`
                     : `${file}, ${actual.length} bytes, ${actual.equals(expected) ? "byte for byte" : `${delays.same} of ${delays.of} delays the same`}`);
  }
  await page.close();

  // Started and stopped by the button while frames come in real time: a
  // complete GIF of the frames between, at the mode's size. Two clicks
  // before the next retrace record nothing.
  ({ page, errors } = await openPage(browser, server, "frame_loop.html", { args: "wait 240 loop.png" }));
  await page.waitForFunction(() => window.QuorvanPage.stats.frames >= 20, { timeout: 30000, polling: 20 });
  await page.evaluate(() => { window.QuorvanPage.toggleRecording(); window.QuorvanPage.toggleRecording(); });
  await page.waitForFunction(() => window.QuorvanPage.stats.frames >= 40, { timeout: 30000, polling: 20 });
  await page.click("#record-gif");
  await page.waitForFunction(() => window.QuorvanPage.stats.frames >= 100, { timeout: 30000, polling: 20 });
  await page.click("#record-gif");
  await page.waitForFunction(() => window.QuorvanPage.stats.recordings.length >= 1, { timeout: 30000, polling: 20 });
  const made = await page.evaluate(() => {
    const r = window.QuorvanPage.stats.recordings;
    return { count: r.length, ok: r[0].ok, bytes: Array.from(Module.FS.readFile(r[0].path)) };
  });
  const stopped = await waitForExit(page);
  let shape = "";
  try {
    const gif = gifBlocks(Uint8Array.from(made.bytes));
    shape = `${gif.width} x ${gif.height}, ${gif.images.length} frames`;
    check("record GIF: stopped by the button, a complete GIF of the frames between",
          made.ok && stopped.recordings.length === 1 && gif.width === 640 && gif.height === 480 && gif.loops &&
          gif.images.length >= 50 && gif.images.length <= 240 && stopped.exitCode === 0 && errors.length === 0,
          `${shape}, ${stopped.recordings.length} recording(s), exit code ${stopped.exitCode}`);
  } catch (error) {
    check("record GIF: stopped by the button, a complete GIF of the frames between", false, error.message);
  }
  await page.close();
}

// The picture files a page's program wrote, from its file system.
async function pageFiles(page, folder) {
  const files = await page.evaluate((folder) => {
    const out = {};
    for (const name of Module.FS.readdir(folder)) {
      if (!name.endsWith(".png")) continue;
      const data = Module.FS.readFile(folder + "/" + name);
      let text = "";
      for (let i = 0; i < data.length; i += 32768) text += String.fromCharCode.apply(null, data.subarray(i, i + 32768));
      out[name] = btoa(text);
    }
    return out;
  }, folder);
  return Object.fromEntries(Object.entries(files).map(([name, data]) => [name, Buffer.from(data, "base64")]));
}

// Pages made as a user makes them (--outside): from a project outside the
// tree with find_package and quorvan_web_page, and by qvcc --web from DOS
// sources; each as natively, pixel for pixel, with keys and the mouse.
async function outsidePages(browser) {
  if (!options.outside) return;
  const outside = await serve(resolve(options.outside));
  try {
    let nativeDir = runNative("outside-scroller", join(options.native, "examples/scroller"), []);
    let page, errors, stats;
    for (const [label, folder] of [["find_package page", "cmake"], ["add_subdirectory page", "subdirectory"]]) {
      ({ page, errors } = await openPage(browser, outside, `${folder}/scroller.html`, { args: "", fast: true }));
      stats = await waitForExit(page);
      check(`${label}: the scroller ends as natively`, stats.exitCode === 0 && errors.length === 0,
            `exit code ${stats.exitCode}${errors.length ? ", " + errors.join("; ") : ""}`);
      await comparePictures(`${label}: scroller`, page, nativeDir);
      if (folder === "cmake") await savePng(page, label);
      const listed = await (await fetch(`${outside.url}${folder}/index.html`)).text();
      const links = [...listed.matchAll(/href="([^"]+\.html)"/g)].map((m) => m[1]).sort().join(" ");
      check(`${label}: the folder's index lists exactly its pages`, links === "input_echo.html scroller.html", links);
      await page.close();
    }
    await input(browser, outside, "find_package page", "cmake/input_echo.html");

    // The DOS program: the screenshots of each mode, as natively.
    const shots = { QUORVAN_DISPLAY: "headless", QUORVAN_SCREENSHOT: "shots/" };
    nativeDir = runNative("qvcc-mode13", join(options.outside, "qvcc/mode13-native"), [], shots);
    ({ page, errors } = await openPage(browser, outside, "qvcc/mode13.html", { args: "", fast: true, settings: { QUORVAN_SCREENSHOT: "shots/" } }));
    stats = await waitForExit(page);
    const shown = await page.evaluate(() => document.getElementById("exit-code").textContent);
    check("qvcc --web page: mode13 ends as natively, its exit code below the monitor", stats.exitCode === 0 && shown === "0" && errors.length === 0,
          `exit code ${stats.exitCode}, shown "${shown}"${errors.length ? ", " + errors.join("; ") : ""}`);
    const files = await pageFiles(page, "shots");
    const nativeFiles = readdirSync(join(nativeDir, "shots")).filter((f) => f.endsWith(".png")).sort();
    check("qvcc --web page: a screenshot for each mode, as natively", Object.keys(files).sort().join() === nativeFiles.join(),
          `page ${Object.keys(files).sort().join(" ")}, native ${nativeFiles.join(" ")}`);
    for (const name of nativeFiles) {
      if (!files[name]) continue;
      const picture = readPng(files[name]);
      const data = new Uint8Array(picture.width * picture.height * 4);
      for (let i = 0; i < picture.width * picture.height; ++i) data.set([...picture.rgb.subarray(i * 3, i * 3 + 3), 255], i * 4);
      comparePicture(`qvcc --web page: screenshot ${name}`, { width: picture.width, height: picture.height, data }, join(nativeDir, "shots", name));
    }
    await page.close();

    // A file packed with --preload, read by the program; its output and
    // exit code below the monitor.
    ({ page, errors } = await openPage(browser, outside, "qvcc/preload_echo.html", { args: "" }));
    stats = await waitForExit(page);
    const text = await page.evaluate(() => document.body.innerText);
    check("qvcc --web page: the program reads its --preload file, its output and exit code below the monitor",
          stats.exitCode === 3 && /read: packed by qvcc --web\s+read: at the path given\s+read: three lines/.test(text) &&
          /Exit code: 3/.test(text) && errors.length === 0, `exit code ${stats.exitCode}`);
    await page.close();
  } finally {
    await outside.close();
  }
}

const userData = mkdtempSync(join(tmpdir(), "quorvan-chromium-"));
rmSync(options.out, { recursive: true, force: true });
mkdirSync(options.out, { recursive: true });
const server = await serve(resolve(options.web));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
let browser;
const began = performance.now();
try {
  // Over a pipe rather than a socket: Chromium ends when the pipe closes,
  // so it goes with this test however the test ends (a kill included).
  browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args, userDataDir: userData, timeout: 60000, pipe: true });
  const parts = [demoScenes, demoBudgets, demoCursor, examples, missingFont, frames, polling, input, scanCodes, recordGif, outsidePages];
  const chosen = options.parts ? options.parts.split(",") : null;
  for (const part of parts.filter((p) => !chosen || chosen.includes(p.name))) {
    const partBegan = performance.now();
    try {
      await part(browser, server);
    } catch (error) {
      check(part.name, false, error.message);
    }
    // A part that failed half-way leaves no page running into the next.
    for (const open of await browser.pages()) if (open.url() !== "about:blank") await open.close();
    if (options.times) console.log(`     ${part.name}: ${((performance.now() - partBegan) / 1000).toFixed(1)} s`);
  }
} finally {
  if (browser) await browser.close();
  await server.close();
  rmSync(userData, { recursive: true, force: true });
}

const kb = (bytes) => (bytes / 1024).toFixed(0) + " KiB";
const ms = (value) => (value === undefined || value === null ? "-" : value.toFixed(2) + " ms");
const frameFigures = (f) => (f && f.frames ? `${f.frames} frames, median ${ms(f.median)}, 95th percentile ${ms(f.p95)}, max ${ms(f.max)}, ${f.over2} at 2 ms or more` : "no frames");
const visits = (figures.visits || []).map((v) => `${ms(v.at)} (load event ${ms(v.loaded)}, program running ${ms(v.running)}, next frame ${ms(v.next)})`);
console.log(`budgets: the demo page transferred ${kb((figures.visits || [{}])[0].bytes || 0)} (budget 1.5 MB); ` +
            `its first scene (mode ${(figures.visits || [{}])[0].mode}) on screen after the navigation began, three visits: ${visits.join("; ")} (budget 1 s)`);
console.log(`budgets: presentation at 640 x 480 (budget 2 ms): frame loop in real time: ${frameFigures(figures.loop)}; ` +
            `the demo's 640 x 480 scenes as fast as they go: ${frameFigures(figures.demoFast)} (ten scenes in ${ms(figures.demoFast && figures.demoFast.ms)})`);
// The frames at or over the budget, with the share of putImageData in each.
const slow = (frames) => frames.map((f) => `${ms(f.ms)} at ${ms(f.at)} (putImageData ${ms(f.put)}, convert ${ms(f.convert)})`).join(", ");
if (figures.loopSlow && figures.loopSlow.length) console.log(`budgets: the frame loop's slow frames: ${slow(figures.loopSlow)}`);
if (figures.demoSlow && figures.demoSlow.length) console.log(`budgets: the demo's slow 640 x 480 frames: ${slow(figures.demoSlow)}`);
console.log(`browser: ${results.passed} passed, ${results.failed} failed in ${((performance.now() - began) / 1000).toFixed(1)} s`);
process.exit(results.failed === 0 ? 0 : 1);
