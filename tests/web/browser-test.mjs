// The browser build, played in Debian's headless Chromium through playwright-core:
//   node tests/web/browser-test.mjs PAGE_FOLDER OUT_FOLDER
// 1. A phone (390x844 CSS pixels at device pixel ratio 3, touch): the page fills the screen, the
//    drawn size keeps to the pixel-ratio cap, the page cannot scroll or select, and the home panel
//    comes up over the demo race. Times to the first frame and to the home panel are measured, and
//    the home screen is photographed (OUT/web-home-390x844.png).
//    A desktop window gets the game in a portrait box in the middle.
// 2. A level with a finger: the first touch starts the sound; tap play, hold and release through
//    the race, the screen changing as the race goes; hidden, the game stands still, and shown, it
//    goes on; at the finish, tap continue. The stored record (coins, level) survives a reload and a
//    closed tab.
// 3. A damaged stored record in the browser's storage is kept aside with one console line, and
//    the game starts.
// Figures go to OUT/web-figures.json. Exit status 0 when every check passed.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants as zlibConstants, gzipSync, inflateSync } from "node:zlib";
import { chromium } from "playwright-core";
import { servePage } from "../../web/serve.mjs";

const pageFolder = resolve(process.argv[2] || "build/web/game");
const outFolder = resolve(process.argv[3] || "build/web/test");
mkdirSync(outFolder, { recursive: true });

const PLAY = "Main.PlayGame";
const CONTINUE = "Game.PlayNextLevel";
const RACE_SECONDS = 150;  // level 0 takes about 40 s of game time

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}

function chromiumPath() {
  if (process.env.QW_CHROMIUM) return process.env.QW_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (apt-get install chromium, or set QW_CHROMIUM)");
}

// Every console line of a page, and a way to wait for one.
function watchConsole(page, name) {
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror: " + e.message));
  return {
    lines,
    has: (pattern) => lines.some((l) => pattern.test(l)),
    async waitFor(pattern, ms, from = 0) {
      const end = Date.now() + ms;
      while (Date.now() < end) {
        if (lines.slice(from).some((l) => pattern.test(l))) return true;
        await page.waitForTimeout(50);
      }
      console.log(`(${name}: no console line like ${pattern} within ${ms} ms; the last lines:)`);
      for (const l of lines.slice(-8)) console.log("   " + l.slice(0, 200));
      return false;
    },
  };
}

// Where a finger would press a button, in the page's CSS pixels, or null.
async function tapPoint(page, name) {
  return page.evaluate((button) => {
    if (!window.Module || !Module.calledRun || !Module._qw_tap_point) return null;
    const at = Module.ccall("qw_tap_point", "number", ["string"], [button]);
    if (!at) return null;
    const rect = Module.canvas.getBoundingClientRect();
    return { x: rect.left + Module.HEAPF32[at >> 2] * rect.width, y: rect.top + Module.HEAPF32[(at >> 2) + 1] * rect.height };
  }, name);
}

async function waitForButton(page, name, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const at = await tapPoint(page, name);
    if (at) return at;
    await page.waitForTimeout(50);
  }
  return null;
}

async function storedRecord(page) {
  return page.evaluate(() => {
    try {
      const prefs = JSON.parse(Module.FS.readFile("/save/prefs.json", { encoding: "utf8" }));
      const [coins, best, level] = String(prefs["Quillwave::PlayerPrefs"] || "").split(",").map(Number);
      return { coins, best, level };
    } catch (e) {
      return { error: String(e) };
    }
  });
}

// Waits until the page's copy to IndexedDB has run (the game asks for one after every save).
async function settleStorage(page) {
  await page.waitForTimeout(1500);
  await page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, () => done())));
}

// The page's pixels, from a screenshot (a WebGL canvas keeps no pixels to read back between frames).
async function pixelsOf(page) {
  return decodePng(await page.screenshot());
}

// 8-bit RGB or RGBA, not interlaced: what Chromium's screenshots are. The pixel bytes, unfiltered.
function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error("unexpected PNG format");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels, out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const corner = y > 0 && x >= channels ? out[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      out[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return out;
}

function pixelChange(a, b) {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i] - b[i]);
  return sum / (a.length * 255);
}

const args = ["--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
const server = await servePage(pageFolder, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const figures = {};

try {
  // 1. The phone's first look.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const log = watchConsole(page, "phone");
    await page.goto(url + "?verbose");
    await page.waitForFunction(() => window.quillwaveFirstFrame, null, { timeout: 60000 });
    const home = await waitForButton(page, PLAY, 60000);
    const homeAt = await page.evaluate(() => performance.now());
    figures.firstFrameMs = Math.round(await page.evaluate(() => window.quillwaveFirstFrame));
    figures.runtimeReadyMs = Math.round(await page.evaluate(() => window.quillwaveRuntimeReady));
    figures.homePanelMs = Math.round(homeAt);
    check(home !== null, `the home panel's play button can be pressed (first frame ${figures.firstFrameMs} ms, home panel by ${figures.homePanelMs} ms after the page began loading)`);
    check(log.has(/UI: the Home panel opens/), "the game says the home panel opened");
    const layout = await page.evaluate(() => {
      const c = Module.canvas, r = c.getBoundingClientRect(), s = getComputedStyle(document.body);
      return { css: [r.width, r.height], drawn: [c.width, c.height], dpr: devicePixelRatio,
               scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight, innerWidth, innerHeight],
               select: s.userSelect || s.webkitUserSelect, touch: getComputedStyle(c).touchAction };
    });
    figures.phoneCanvas = layout;
    check(layout.css[0] === 390 && layout.css[1] === 844, `the canvas fills the portrait phone screen (${layout.css.join("x")})`);
    check(layout.drawn[0] <= 390 * 2 && layout.drawn[0] >= 390 * 0.5, `the drawn size keeps to the pixel-ratio cap at DPR 3 (${layout.drawn.join("x")})`);
    check(layout.scroll[0] <= layout.scroll[2] && layout.scroll[1] <= layout.scroll[3], "the page cannot scroll");
    check(layout.select === "none" && layout.touch === "none", "no text selection, and touches stay with the game");
    await page.waitForTimeout(700);  // the panel's entrance has settled
    await page.screenshot({ path: join(outFolder, "web-home-390x844.png") });
    check(!log.has(/pageerror|Aborted|error:/i), "no page error and no error line while loading");
    await context.close();

    // A desktop window: the game in a portrait box in the middle.
    const desktop = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const wide = await desktop.newPage();
    await wide.goto(url);
    await wide.waitForFunction(() => window.quillwaveFirstFrame, null, { timeout: 60000 });
    const box = await wide.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    check(box[2] === 540 && box[3] === 720 && box[0] === 370 && box[1] === 0, `a 1280x720 window gets a 540x720 portrait box in the middle (${box.join(", ")})`);
    await desktop.close();
  }

  // 2. A level, played with a finger, and the record it leaves.
  {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    let page = await context.newPage();
    const log = watchConsole(page, "race");
    await page.goto(url + "?verbose");
    const play = await waitForButton(page, PLAY, 60000);
    check(play !== null, "the play button comes up");
    const before = await pixelsOf(page);
    const touch = await context.newCDPSession(page);
    const finger = (type, at) => touch.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y, id: 1 }] : [] });
    // Headless Chromium lets sound start without a gesture; a phone's browser holds the game's audio
    // context suspended until one, as it is made here.
    const soundBefore = await page.evaluate(async () => {
      await Promise.all(window.quillwaveAudioContexts().map((context) => context.suspend()));
      return window.quillwaveAudioStates();
    });
    await page.touchscreen.tap(play.x, play.y);
    check(await log.waitFor(/UI: the Game panel opens/, 10000), "tapping play starts a race");
    const soundAfter = await page.evaluate(() => window.quillwaveAudioStates());
    check(soundBefore.length > 0 && soundBefore.every((s) => s === "suspended") && soundAfter.every((s) => s === "running"),
          `the sound starts at the first touch (before: ${soundBefore.join(" ") || "no audio context"}; after: ${soundAfter.join(" ")})`);

    // Hold and release, as a player does before the bends, until the finish.
    const hold = { x: 195, y: 520 };
    const start = Date.now();
    let frames = [], hiddenChecked = false, outcome = null;
    while (Date.now() - start < RACE_SECONDS * 1000 && !outcome) {
      await finger("touchStart", hold);
      await page.waitForTimeout(1000);
      await finger("touchEnd", null);
      await page.waitForTimeout(300);
      if (frames.length < 4 && Date.now() - start > 6000 * (frames.length + 1)) frames.push(await pixelsOf(page));
      if (!hiddenChecked && Date.now() - start > 12000) {
        hiddenChecked = true;
        // The tab goes to the background: the game stands still, and goes on when it returns.
        await page.evaluate(() => {
          Object.defineProperty(document, "hidden", { value: true, configurable: true });
          Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
          document.dispatchEvent(new Event("visibilitychange"));
        });
        await finger("touchStart", hold);
        const a = await pixelsOf(page);
        await page.waitForTimeout(600);
        const b = await pixelsOf(page);
        await finger("touchEnd", null);
        await page.evaluate(() => {
          delete document.hidden;
          delete document.visibilityState;
          document.dispatchEvent(new Event("visibilitychange"));
        });
        await page.waitForTimeout(600);
        const c = await pixelsOf(page);
        check(pixelChange(a, b) === 0, "while the page is hidden the game stands still");
        check(pixelChange(b, c) > 0.002, `shown again, the race goes on (change ${pixelChange(b, c).toFixed(4)})`);
      }
      if (figures.raceFramesPerSecond === undefined && Date.now() - start > 20000) {
        // Frames the page shows in two seconds of the race, and the drawn size it settled on.
        figures.raceFramesPerSecond = await page.evaluate(() => new Promise((done) => {
          let frames = 0;
          const begin = performance.now();
          const count = () => (performance.now() - begin < 2000 ? (frames++, requestAnimationFrame(count)) : done(frames / 2));
          requestAnimationFrame(count);
        }));
        figures.raceCanvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      }
      if (log.has(/UI: the LevelComplete panel opens/)) outcome = "finished";
      else if (log.has(/UI: the GameOver panel opens/)) outcome = "game over";
    }
    figures.raceSeconds = Math.round((Date.now() - start) / 100) / 10;
    const changes = frames.map((f, i) => pixelChange(i ? frames[i - 1] : before, f));
    check(changes.length >= 2 && changes.every((c) => c > 0.01), `the screen changes as the race goes (${changes.map((c) => c.toFixed(3)).join(", ")})`);
    check(outcome === "finished", `holding and releasing reaches the finish (${outcome || "no finish"} after ${figures.raceSeconds} s)`);
    if (outcome === "finished") {
      const next = await waitForButton(page, CONTINUE, 15000);
      if (check(next !== null, "the level-complete panel's continue button comes up")) {
        const mark = log.lines.length;
        await page.touchscreen.tap(next.x, next.y);
        check(await log.waitFor(/UI: the Game panel opens/, 10000, mark), "continue starts the next level");
      }
    }
    await settleStorage(page);
    const kept = await storedRecord(page);
    figures.recordBeforeReload = kept;
    check(kept.level >= 1 && kept.coins > 0, `the stored record holds the level reached and the coins (${JSON.stringify(kept)})`);

    await page.reload();
    await page.waitForFunction(() => window.quillwaveFirstFrame, null, { timeout: 60000 });
    const reloaded = await storedRecord(page);
    check(reloaded.level === kept.level && reloaded.coins >= kept.coins, `a reload keeps them (${JSON.stringify(reloaded)})`);
    await page.close();
    page = await context.newPage();
    watchConsole(page, "new tab");
    await page.goto(url);
    await page.waitForFunction(() => window.quillwaveFirstFrame, null, { timeout: 60000 });
    const reopened = await storedRecord(page);
    check(reopened.level === kept.level && reopened.coins >= kept.coins, `so does closing the tab and opening the page again (${JSON.stringify(reopened)})`);

    // 3. The record damaged in the browser's storage.
    await page.evaluate(() => new Promise((done) => {
      Module.FS.writeFile("/save/prefs.json", "{ this is not a record");
      Module.FS.syncfs(false, () => done());
    }));
    const damaged = watchConsole(page, "damaged");
    await page.reload();
    const started = await waitForButton(page, PLAY, 60000);
    const lines = damaged.lines.filter((l) => /prefs\.json/.test(l));
    check(started !== null, "with a damaged record the game still starts");
    check(lines.length === 1 && /moved the file to \/save\/prefs\.json\.broken-/.test(lines[0]), `one console line says the record was kept aside (${lines[0] || "none"})`);
    await settleStorage(page);
    const files = await page.evaluate(() => Module.FS.readdir("/save"));
    check(files.some((f) => f.startsWith("prefs.json.broken-")), `the damaged copy is kept in the browser's storage (${files.join(" ")})`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

// What a player downloads, as served plain and as a server would compress it.
figures.download = {};
for (const name of ["index.html", "quillwave.js", "quillwave.wasm", "quillwave.data"]) {
  const bytes = readFileSync(join(pageFolder, name));
  figures.download[name] = {
    bytes: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    brotli: brotliCompressSync(bytes, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}
const total = (key) => Object.values(figures.download).reduce((sum, f) => sum + f[key], 0);
figures.download.total = { bytes: total("bytes"), gzip: total("gzip"), brotli: total("brotli") };
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
console.log(`download: ${mb(figures.download.total.bytes)} (gzip ${mb(figures.download.total.gzip)}, brotli ${mb(figures.download.total.brotli)}); ` +
            `first frame ${figures.firstFrameMs} ms, home panel ${figures.homePanelMs} ms after the page began loading`);

writeFileSync(join(outFolder, "web-figures.json"), JSON.stringify(figures, null, 2) + "\n");
console.log(failures ? `${failures} browser check(s) failed` : "every browser check passed");
process.exit(failures ? 1 : 0);
