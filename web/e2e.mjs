// End-to-end test of the browser build (build-web/) in the system's Chromium, driven by
// playwright-core, on a phone-sized viewport with touch:
//   1. the page loads, shows the loading screen, then the first level (drawn);
//   2. real touch taps pass the character choice and stop both sweeps of the aim;
//   3. ?autoplay&levels=3 wins three levels, printing the run report to the console;
//   4. after a reload the level and the diamonds are what they were;
//   and no console error anywhere.
// Usage: node web/e2e.mjs [BUILD_DIR]   (CHROMIUM=/path/to/chromium to pick the browser;
// SHOTS=DIR writes phone-sized screenshots of the steps into DIR)
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, resolve, delimiter } from 'node:path';

const ROOT = resolve(process.argv[2] || join(import.meta.dirname, '..', 'build-web'));
const SHOTS = process.env.SHOTS ? resolve(process.env.SHOTS) : null;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
function serve(root) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = join(root, path === '/' ? 'vantrel.html' : path);
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

// Console lines of a page; errors (and uncaught exceptions) are failures.
function watch(page, label) {
  const lines = [];
  page.on('console', (m) => {
    lines.push(m.text());
    if (m.type() === 'error') check(false, `${label}: no console error (got: ${m.text()})`);
  });
  page.on('pageerror', (e) => check(false, `${label}: no page error (got: ${e.message})`));
  return lines;
}

const state = (page) => page.evaluate(() => window.vantrel && window.vantrel.state());

async function waitFor(page, what, predicate, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const s = await state(page);
    if (s && predicate(s)) return s;
    if (Date.now() > end) { check(false, `${what} (within ${timeoutMs} ms; last state ${JSON.stringify(s)})`); return null; }
    await page.waitForTimeout(50);
  }
}

// Frames are caught in the page, right after the game drew them (a WebGL canvas is
// only readable then): the first loading-screen frame, and a frame of the first level
// half a second after it shows. Each as a 32x32 grey picture and a PNG.
function catchFrames() {
  const caught = (window.__caught = {});
  let levelSince = null;
  let loadingFrames = 0; // a scene shows from the frame after its load
  const grab = (name) => {
    const src = document.getElementById('canvas');
    const c = document.createElement('canvas');
    c.width = 32; c.height = 32;
    const g = c.getContext('2d');
    g.drawImage(src, 0, 0, 32, 32);
    const d = g.getImageData(0, 0, 32, 32).data;
    const grey = [];
    for (let i = 0; i < d.length; i += 4) grey.push((d[i] + d[i + 1] + d[i + 2]) / 3);
    const full = document.createElement('canvas');
    full.width = src.clientWidth; full.height = src.clientHeight;
    full.getContext('2d').drawImage(src, 0, 0, full.width, full.height);
    // The mean colour of the bottom third, where the level's ground lies.
    const low = [0, 0, 0];
    for (let i = 32 * 22 * 4; i < d.length; i += 4) for (let k = 0; k < 3; k++) low[k] += d[i + k] / (32 * 10);
    caught[name] = { grey, low, png: full.toDataURL('image/png') };
  };
  window.__grab = (name) => { window.__grabNext = name; };
  const look = () => {
    const s = window.vantrel && window.vantrel.state && window.vantrel.state();
    if (s) {
      if (s.loading && ++loadingFrames === 3) grab('loading');
      if (!s.loading && s.scene.startsWith('Ingame')) {
        levelSince = levelSince || performance.now();
        if (!caught.level && performance.now() - levelSince > 500) grab('level');
      }
    }
    if (window.__grabNext) { grab(window.__grabNext); window.__grabNext = null; }
    requestAnimationFrame(look);
  };
  // Registered after the game's own frame callback once the game runs.
  const start = () => (window.vantrel && window.vantrel.ready() ? requestAnimationFrame(look) : setTimeout(start, 10));
  start();
}

// Spread of a picture (a flat colour has none) and the mean difference of two.
const spread = (p) => { const m = p.reduce((a, b) => a + b) / p.length; return Math.sqrt(p.reduce((a, b) => a + (b - m) ** 2, 0) / p.length); };
const difference = (p, q) => p.reduce((a, v, i) => a + Math.abs(v - q[i]), 0) / p.length;

async function savePng(dataUrl, name) {
  if (!SHOTS) return;
  await mkdir(SHOTS, { recursive: true });
  await writeFile(join(SHOTS, `web-${name}.png`), Buffer.from(dataUrl.split(',')[1], 'base64'));
}

async function shot(page, name) {
  if (!SHOTS) return;
  await mkdir(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `web-${name}.png`), scale: 'css' });
}

async function tapAt(page, p) { await page.touchscreen.tap(Math.round(p.x), Math.round(p.y)); }

// Taps the named button once a finger can press it.
async function tapButton(page, pattern, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const p = await page.evaluate((n) => window.vantrel.button(n), pattern);
    if (p) { await page.waitForTimeout(600); /* let it settle, as a player reads */
      const q = await page.evaluate((n) => window.vantrel.button(n), pattern);
      if (q) { await tapAt(page, q); return true; } }
    if (Date.now() > end) return check(false, `button ${pattern} pressable (within ${timeoutMs} ms)`);
    await page.waitForTimeout(100);
  }
}

// Taps the aim's tap spot (where the bot taps) until the aim leaves `from`.
async function stopSweep(page, from) {
  const s = await state(page);
  const p = await page.evaluate(([w, h]) => window.vantrel.toPage(w * 0.5, h * 0.9), s.screen);
  for (let i = 0; i < 3; i++) {
    await tapAt(page, p);
    const after = await waitFor(page, `the ${from} sweep stops at a tap`, (t) => t.aim !== from, i < 2 ? 1500 : 3000)
      .catch(() => null);
    if (after) return after;
  }
  return null;
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ['--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
const server = await serve(ROOT);
const base = `http://127.0.0.1:${server.address().port}/vantrel.html`;
const figures = {};
try {
  // 1 and 2: a first visit with a finger.
  {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    await page.addInitScript(catchFrames);
    watch(page, 'first visit');
    const t0 = Date.now();
    await page.goto(base);
    const seen = [];
    const loading = await waitFor(page, 'the loading screen shows', (s) => { seen.push(s.loading ? 'loading' : s.scene); return s.loading || s.scene.startsWith('Ingame'); }, 20000);
    check(loading && loading.loading, `the loading screen shows before the level (seen: ${[...new Set(seen)].join(', ')})`);
    const level = await waitFor(page, 'the first level loads', (s) => s.scene.startsWith('Ingame') && !s.loading, 20000);
    figures.first_level_ms = Date.now() - t0;
    await page.waitForFunction(() => window.__caught && window.__caught.level, null, { timeout: 10000 }).catch(() => null);
    const caught = await page.evaluate(() => window.__caught);
    if (check(caught.loading, 'a loading-screen frame is caught')) {
      check(spread(caught.loading.grey) > 10, `the loading screen is drawn (grey spread ${spread(caught.loading.grey).toFixed(0)})`);
      await savePng(caught.loading.png, 'loading');
    }
    if (level && check(caught.level, 'a first-level frame is caught')) {
      const p = caught.level.grey;
      await savePng(caught.level.png, 'first-level');
      const d = caught.loading ? difference(p, caught.loading.grey) : 0;
      check(spread(p) > 20 && d > 10, `the first level is drawn (grey spread ${spread(p).toFixed(0)}, ${d.toFixed(0)} from the loading screen)`);
      const css = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.width, r.height, Module.canvas.width, Module.canvas.height, devicePixelRatio]; });
      check(css[0] === PHONE.viewport.width && css[1] === PHONE.viewport.height && css[2] === css[0] * css[4] && css[3] === css[1] * css[4],
            `the canvas fills the screen at the device pixel ratio (${css.join(' ')})`);
    }
    // The character choice on a first run: a cell, then its confirm button, by touch.
    const choice = await waitFor(page, 'the character choice opens', (s) => s.pages.some((p) => /Character/.test(p)), 10000);
    check(choice, `the character choice opens on a first visit (pages: ${choice && choice.pages.join(', ')})`);
    await shot(page, 'character-choice');
    if (await tapButton(page, 'CharacterButton*', 10000) && await tapButton(page, 'SelectedButton', 10000)) {
      const passed = await waitFor(page, 'a tap passes the character choice', (s) => !s.pages.some((p) => /Character/.test(p)), 10000);
      check(passed, 'touch taps pass the character choice');
    }
    // Sound: Emscripten's OpenAL runs on a Web Audio context, resumed by the first touch.
    const audio = await page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
    check(audio === 'running', `sound plays after the first touch (audio context ${audio})`);
    // Start the level from the home view, then stop both sweeps.
    const s0 = await state(page);
    const play = await page.evaluate(([w, h]) => window.vantrel.toPage(w * 0.5, h * 0.7), s0.screen);
    for (let i = 0; i < 10; i++) {
      const s = await state(page);
      if (s.aim === 'x') break;
      await tapAt(page, play);
      await page.waitForTimeout(700);
    }
    const x = await waitFor(page, 'a tap starts the aim sweeping across', (s) => s.aim === 'x', 5000);
    check(x, 'a tap starts the aim sweeping');
    if (x) {
      // The level in full view: its ground fills the bottom of the screen (the sky above is blue).
      await page.evaluate(() => window.__grab('aim'));
      await page.waitForFunction(() => window.__caught.aim, null, { timeout: 5000 });
      const low = (await page.evaluate(() => window.__caught.aim.low)).map(Math.round);
      check(low[0] > low[2] + 20, `the level's ground is drawn (bottom third mean colour rgb ${low.join(' ')})`);
    }
    await shot(page, 'aim');
    if (x) {
      const afterX = await stopSweep(page, 'x');
      check(afterX && afterX.aim === 'y', `a tap stops the first sweep and starts the second (aim ${afterX && afterX.aim})`);
      if (afterX && afterX.aim === 'y') {
        const afterY = await stopSweep(page, 'y');
        check(afterY && afterY.aim !== 'y' && afterY.aim !== 'x', `a tap stops the second sweep (aim ${afterY && afterY.aim})`);
      }
    }
    // Frame time and memory while playing.
    const perf = await page.evaluate(async () => {
      const times = [];
      let last = performance.now();
      await new Promise((done) => { const f = (t) => { times.push(t - last); last = t; if (times.length < 120) requestAnimationFrame(f); else done(); }; requestAnimationFrame(f); });
      times.sort((a, b) => a - b);
      return { frame_ms_median: times[60], frame_ms_p95: times[114],
               wasm_heap_mb: Module.HEAP8.length / 1048576, js_heap_mb: performance.memory ? performance.memory.usedJSHeapSize / 1048576 : -1 };
    });
    Object.assign(figures, perf);
    await context.close();
  }

  // 3 and 4: the bot's run, then a reload.
  {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const lines = watch(page, 'autoplay');
    await page.goto(base + '?autoplay&levels=3&seed=7');
    await page.waitForFunction(() => window.vantrel && window.vantrel.ended() !== null, null, { timeout: 240000 });
    const report = lines.filter((l) => /^(level \d+ (won|lost)|summary) /.test(l));
    console.log(report.map((l) => '     ' + l).join('\n'));
    const won = report.filter((l) => /^level \d+ won /.test(l)).length;
    check(won === 3 && report.some((l) => /^summary levels 3 won 3 lost 0 /.test(l)), `?autoplay&levels=3 wins three levels (${won} won)`);
    check(await page.evaluate(() => window.vantrel.ended()) === 0, 'the bot run ends with status 0');
    const last = report.filter((l) => l.startsWith('level ')).pop() || '';
    const diamonds = Number((last.match(/ diamonds (\d+) /) || [])[1]);
    await page.evaluate(() => window.vantrel.flushed());

    await page.goto(base); // a plain visit: no bot
    const s = await waitFor(page, 'the game comes back after a reload', (t) => t.scene.startsWith('Ingame'), 20000);
    check(s && s.level === 3 && s.diamonds === diamonds,
          `after a reload the level and diamonds are what they were (level ${s && s.level}, expected 3; diamonds ${s && s.diamonds}, expected ${diamonds})`);
    await shot(page, 'after-reload');
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
console.log('figures ' + Object.entries(figures).map(([k, v]) => `${k} ${typeof v === 'number' ? +v.toFixed(1) : v}`).join(' '));
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
