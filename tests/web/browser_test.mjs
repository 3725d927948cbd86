// The browser test: the built pages served on 127.0.0.1, opened in Debian's
// headless Chromium through the DevTools protocol (puppeteer-core). Each
// program also runs natively; every picture it saves is read off the page's
// canvas at that moment and compared, pixel for pixel, with the native PNG
// of the same name. Keys and mouse moves sent through the protocol must
// reach the program. The page's budgets (bytes transferred, first picture,
// presentation time per frame) are measured and printed, not judged: speed
// is not a test.
//
//   node tests/web/browser_test.mjs --web build/wasm/web --native build/default
//        [--chromium /usr/bin/chromium] [--out build/browser-test]
//        [--page-picture docs/web-page.png]   (also the README's picture)
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createRequire } from "node:module";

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
function runNative(name, program, args) {
  const dir = join(options.out, "native", name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  try {
    execFileSync(resolve(program), args, { cwd: dir, stdio: ["ignore", "pipe", "pipe"], timeout: 60000 });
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
    return;
  }
  if (shot.width !== expected.width || shot.height !== expected.height) {
    check(name, false, `canvas ${shot.width} x ${shot.height}, native ${expected.width} x ${expected.height}`);
    return;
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
    check(name, true, `${shot.width} x ${shot.height}, every pixel as natively`);
    return;
  }
  const base = join(options.out, name.replace(/[^A-Za-z0-9_.-]+/g, "_"));
  const actual = new Uint8Array(shot.width * shot.height * 3);
  for (let i = 0; i < shot.width * shot.height; ++i) actual.set(shot.data.subarray(i * 4, i * 4 + 3), i * 3);
  writeFileSync(base + "-actual.png", writePng(shot.width, shot.height, actual));
  writeFileSync(base + "-expected.png", writePng(shot.width, shot.height, expected.rgb));
  writeFileSync(base + "-difference.png", writePng(shot.width, shot.height, difference));
  const x = first % shot.width;
  const y = Math.floor(first / shot.width);
  check(name, false, `${count} pixels differ, the first at (${x}, ${y}): canvas ` +
        `${Array.from(shot.data.subarray(first * 4, first * 4 + 3))}, native ${Array.from(expected.rgb.subarray(first * 3, first * 3 + 3))}; ` +
        `pictures in ${base}-*.png`);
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

// Opens `file` with `args`, counting the bytes that come over the network.
async function openPage(browser, server, file, args, extra = "") {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 800 });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  const transfer = { bytes: 0 };
  session.on("Network.loadingFinished", (event) => { transfer.bytes += event.encodedDataLength; });
  await page.evaluateOnNewDocument(captureScript);
  const query = `?args=${encodeURIComponent(args)}&hold=0${extra}`;
  await page.goto(server.url + file + query, { waitUntil: "load" });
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

const figures = {};

async function demo(browser, server) {
  // One scene, the one that loads every font: the page runs in real time.
  const args = "--out pictures --scene text";
  const nativeDir = runNative("quorvan-demo", join(options.native, "demo/quorvan-demo"), args.split(" "));
  const { page, errors, transfer } = await openPage(browser, server, "quorvan-demo.html", args);
  const stats = await waitForExit(page);
  check("demo: ends as natively", stats.exitCode === 0 && errors.length === 0, `exit code ${stats.exitCode}${errors.length ? ", " + errors.join("; ") : ""}`);
  await comparePictures("demo", page, nativeDir);
  const text = await page.evaluate(() => document.body.innerText);
  check("demo: the page shows the mode and how to give it the keyboard",
        /Mode [0-9A-F]+h/.test(text) && /give it the keyboard/.test(text));
  if (options["page-picture"]) {
    // The page as a visitor sees it, the demo's picture held on screen.
    const held = await browser.newPage();
    await held.setViewport({ width: 700, height: 660 });
    await held.goto(server.url + "quorvan-demo.html?hold=5000", { waitUntil: "load" });
    await held.waitForFunction(() => window.QuorvanPage.stats.pictures.length > 0, { timeout: 30000 });
    await held.screenshot({ path: options["page-picture"] });
    await held.close();
  }
  figures.transferBytes = transfer.bytes;
  figures.firstPictureMs = stats.firstPictureAt;
  figures.firstFrameMs = stats.firstFrameAt;
  await page.close();
}

async function missingFont(browser, server) {
  const nativeDir = runNative("missing_font", join(options.native, "tests/web/missing_font"), ["missing-font.png"]);
  const { page, errors } = await openPage(browser, server, "missing_font.html", "missing-font.png");
  const stats = await waitForExit(page);
  const output = await outputOf(page);
  check("missing font: the fatal message and exit code", stats.exitCode === 0 && /Error loading font! File not found!/.test(output) && errors.length === 0,
        `exit code ${stats.exitCode}, mode ${stats.mode}`);
  // The program saves its picture after its end (atexit), when the page has
  // shown its last frame: the canvas must hold that picture.
  await page.evaluate(captureScript);
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvan-picture", { detail: { path: "missing-font.png" } })));
  const [shot] = await shotsOf(page);
  comparePicture("missing font: the text screen with the fatal message", shot, join(nativeDir, "missing-font.png"));
  await page.close();
}

async function frames(browser, server) {
  const nativeDir = runNative("frame_loop", join(options.native, "tests/web/frame_loop"), ["wait", "120", "frame-loop.png"]);
  let { page, errors } = await openPage(browser, server, "frame_loop.html", "wait 120 frame-loop.png");
  let stats = await waitForExit(page);
  check("frames: a program that waits for retrace shows its frames", stats.exitCode === 0 && stats.frames >= 100 && errors.length === 0,
        `${stats.frames} frames presented, exit code ${stats.exitCode}`);
  await comparePictures("frames", page, nativeDir);
  // Frames at 640 x 480 that did not resize the canvas (a mode set does).
  const steady = stats.presentMs.filter((f) => f.width === 640 && f.height === 480 && !f.resized);
  const times = steady.map((f) => f.ms).sort((a, b) => a - b);
  figures.presentMedianMs = times[Math.floor(times.length / 2)];
  figures.presentP95Ms = times[Math.floor(times.length * 0.95)];
  figures.presentMaxMs = times[times.length - 1];
  figures.presentFirstMs = steady.length ? steady[0].ms : undefined;
  figures.presentFrames = times.length;
  figures.presentSlowest = times.slice(-5);
  await page.close();
  ({ page, errors } = await openPage(browser, server, "frame_loop.html", "busy 60 busy.png"));
  stats = await waitForExit(page);
  check("frames: a program that never waits still shows its frames", stats.exitCode === 0 && stats.frames >= 30 && errors.length === 0,
        `${stats.frames} frames presented in 60 retraces`);
  await page.close();
}

async function input(browser, server) {
  const nativeDir = join(options.out, "native", "input_echo");
  mkdirSync(nativeDir, { recursive: true });
  const { page, errors } = await openPage(browser, server, "input_echo.html", "input-echo.png");
  await page.waitForFunction(() => /ready|not served/.test(document.getElementById("output").textContent) || window.QuorvanPage.stats.exitCode !== null, { timeout: 30000 });
  if (/not served/.test(await outputOf(page))) {
    console.log("skip input: this build of the machine does not serve interrupts 16h and 33h yet");
    await page.close();
    return;
  }
  const canvas = await page.$("#monitor");
  const box = await canvas.boundingBox();
  const size = await page.evaluate(() => [document.getElementById("monitor").width, document.getElementById("monitor").height]);
  await canvas.click();  // gives the monitor the keyboard
  // The middle of picture pixel (x, y), wherever the page drew the canvas.
  const at = (x, y) => [box.x + ((x + 0.5) * box.width) / size[0], box.y + ((y + 0.5) * box.height) / size[1]];
  for (const [x, y] of [[100, 200], [639, 0], [320, 240]]) {
    await page.mouse.move(...at(x, y));
    const seen = await page.waitForFunction((line) => document.getElementById("output").textContent.includes(line),
                                            { timeout: 5000 }, `cursor ${x} ${y}`).then(() => true, () => false);
    check(`input: a mouse move to (${x}, ${y}) moves the cursor there`, seen);
  }
  await page.keyboard.press("KeyA");
  const key = await page.waitForFunction(() => document.getElementById("output").textContent.includes("key 1E61"), { timeout: 5000 }).then(() => true, () => false);
  check("input: the A key reaches interrupt 16h as 1E61h", key);
  await page.keyboard.press("Escape");
  const stats = await waitForExit(page, 10000).catch(() => null);
  check("input: Esc ends the program", stats !== null && stats.exitCode === 0 && errors.length === 0);
  await page.close();
}

const userData = mkdtempSync(join(tmpdir(), "quorvan-chromium-"));
rmSync(options.out, { recursive: true, force: true });
mkdirSync(options.out, { recursive: true });
const server = await serve(resolve(options.web));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
let browser;
try {
  browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args, userDataDir: userData, timeout: 60000 });
  for (const part of [demo, missingFont, frames, input]) {
    try {
      await part(browser, server);
    } catch (error) {
      check(part.name, false, error.message);
    }
  }
} finally {
  if (browser) await browser.close();
  await server.close();
  rmSync(userData, { recursive: true, force: true });
}

const kb = (bytes) => (bytes / 1024).toFixed(0) + " KiB";
const ms = (value) => (value === undefined || value === null ? "-" : value.toFixed(2) + " ms");
console.log(`budgets: demo page transferred ${kb(figures.transferBytes || 0)} (budget 1.5 MB); first picture ${ms(figures.firstPictureMs)} after navigation (first frame ${ms(figures.firstFrameMs)}; budget 1 s); ` +
            `presentation at 640 x 480 over ${figures.presentFrames} frames: median ${ms(figures.presentMedianMs)}, 95th percentile ${ms(figures.presentP95Ms)}, max ${ms(figures.presentMaxMs)}, first ${ms(figures.presentFirstMs)} (budget 2 ms); slowest ${(figures.presentSlowest || []).map((t) => t.toFixed(1)).join(", ")} ms`);
console.log(`browser: ${results.passed} passed, ${results.failed} failed`);
process.exit(results.failed === 0 ? 0 : 1);
