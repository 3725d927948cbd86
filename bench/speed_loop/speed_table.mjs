// The speed table of the browser build: bench/speed_loop/speed_loop.c run
// natively, under node and in headless Chromium (its page, headless, with
// nothing presented), the time per call of each and the ratios to native.
// A measurement, not a test: it fails only when a run does not complete.
//
//   node bench/speed_loop/speed_table.mjs [--native build/release] [--web build/wasm/web]
//        [--label "SIMD"] [--modules build/npm/node_modules] [--chromium /usr/bin/chromium]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createRequire } from "node:module";

import { serve } from "../../tests/web/static_server.mjs";

const options = { native: "build/release", web: "build/wasm/web", label: "", modules: "build/npm/node_modules", chromium: "/usr/bin/chromium" };
for (let i = 2; i + 1 < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];

function parse(text) {
  const times = {};
  for (const line of text.split("\n")) {
    const m = /^(\S+) ([0-9.]+)$/.exec(line.trim());
    if (m) times[m[1]] = Number(m[2]);
  }
  return times;
}

const quiet = { ...process.env, QUORVAN_DISPLAY: "headless" };
const work = mkdtempSync(join(tmpdir(), "quorvan-speed-"));
const native = parse(execFileSync(resolve(options.native, "bench/speed_loop/speed_loop"), [], { cwd: work, env: quiet, encoding: "utf8" }));
const node = parse(execFileSync("node", [resolve(options.web, "speed_loop_node.js")], { cwd: work, env: quiet, encoding: "utf8" }));

const require = createRequire(resolve(options.modules) + "/");
const puppeteer = require("puppeteer-core");
const server = await serve(resolve(options.web));
const userData = mkdtempSync(join(tmpdir(), "quorvan-chromium-"));
const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
let browser, chromium;
try {
  browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args, userDataDir: userData, pipe: true });
  const page = await browser.newPage();
  await page.goto(`${server.url}speed_loop.html?QUORVAN_DISPLAY=headless`, { waitUntil: "load" });
  await page.waitForFunction(() => window.QuorvanPage.stats.exitCode !== null, { timeout: 300000, polling: 200 });
  chromium = parse(await page.evaluate(() => document.getElementById("output").textContent));
} finally {
  if (browser) await browser.close();
  await server.close();
  rmSync(userData, { recursive: true, force: true });
  rmSync(work, { recursive: true, force: true });
}

const ns = (v) => (v >= 10000 ? (v / 1000).toFixed(1) + " µs" : v.toFixed(1) + " ns");
console.log(`| call ${options.label} | native | node | Chromium | node / native | Chromium / native |`);
console.log("|---|---:|---:|---:|---:|---:|");
for (const name of Object.keys(native)) {
  const n = native[name], o = node[name], c = chromium[name];
  console.log(`| ${name} | ${ns(n)} | ${o ? ns(o) : "-"} | ${c ? ns(c) : "-"} | ${o ? (o / n).toFixed(2) + "x" : "-"} | ${c ? (c / n).toFixed(2) + "x" : "-"} |`);
}
