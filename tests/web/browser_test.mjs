// Plays the web build in the system's headless Chromium: it loads, draws, takes a tap as a
// touch and a click as a mouse, maps the back button to the game's back key, keeps saved
// progress over a reload, lays the canvas out for a phone and a desktop, and logs no error.
// Usage: node tests/web/browser_test.mjs [BUILD_DIR]   (default build/web)
// Chromium: the one on PATH, or PLINKSTONE_CHROMIUM. Ends with "N passed, N failed".
import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { startServer } from '../../scripts/web/serve.mjs';
import { colourHistogram, decodePNG } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] || join(here, '../../build/web'));
const waitMs = 60_000;  // a cold page on a busy 2-core machine

function findChromium() {
  if (process.env.PLINKSTONE_CHROMIUM) return process.env.PLINKSTONE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium), or set PLINKSTONE_CHROMIUM');
}

const results = [];
async function check(name, fn) {
  try {
    const note = await fn();
    if (note && note.skipped) {
      results.push('skipped');
      console.log(`skip  ${name}: ${note.skipped}`);
    } else {
      results.push('passed');
      console.log(`ok    ${name}${note ? ` (${note})` : ''}`);
    }
  } catch (err) {
    results.push('failed');
    console.log(`FAIL  ${name}: ${err && err.message ? err.message.split('\n')[0] : err}`);
  }
}
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

// Every console error and uncaught exception of every page, with the page it came from.
const consoleErrors = [];
function watchConsole(page, label) {
  page.on('console', (msg) => {
    if (msg.type() === 'error') consoleErrors.push(`${label}: ${msg.text()}`);
  });
  page.on('pageerror', (err) => {
    consoleErrors.push(`${label}: ${err.message}`);
    // Where it came from, for whoever reads the log.
    console.log(`      ${label} threw: ${(err.stack || err.message).split('\n').slice(0, 8).join('\n        ')}`);
  });
}

async function waitRunning(page) {
  await page.waitForFunction(() => window.Module && Module.plinkstonePage && Module.plinkstonePage.running,
                             null, { timeout: waitMs });
}
const count = (page, kind) => page.evaluate((k) => Module.plinkstonePage.count(k), kind);
async function waitCount(page, kind, atLeast) {
  await page.waitForFunction(([k, n]) => Module.plinkstonePage.count(k) >= n, [kind, atLeast],
                             { timeout: 10_000 });
}
async function canvasBox(page) {
  const box = await page.locator('#canvas').boundingBox();
  expect(box, 'no canvas on the page');
  return box;
}

async function main() {
  accessSync(join(buildDir, 'plinkstone.html'));
  const { server, url } = await startServer({ dir: buildDir, port: 0 });
  const isRoot = process.getuid && process.getuid() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium's sandbox cannot start as root; everyone else keeps it.
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    // A phone held upright: touch, a tall screen.
    const phone = await browser.newContext({
      viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
    });
    const page = await phone.newPage();
    watchConsole(page, 'phone');
    let loaded = false;

    await check('the page loads and the game starts', async () => {
      await page.goto(url, { timeout: waitMs });
      await waitRunning(page);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none',
                                 null, { timeout: 10_000 });
      loaded = true;
    });
    const needLoad = () => expect(loaded, 'the page did not load');

    await check('the game draws (a screenshot of the canvas is not one colour)', async () => {
      needLoad();
      let colours = 0;
      const until = Date.now() + 20_000;
      while (Date.now() < until) {
        const shot = decodePNG(await page.locator('#canvas').screenshot());
        colours = colourHistogram(shot).size;
        if (colours > 1) return `${colours} colours in ${shot.width}x${shot.height}`;
        await page.waitForTimeout(250);
      }
      throw new Error(`the canvas stayed one colour (${colours})`);
    });

    await check('the canvas fills a phone screen held upright', async () => {
      needLoad();
      const box = await canvasBox(page);
      expect(Math.abs(box.x) < 1 && Math.abs(box.y) < 1 && Math.abs(box.width - 390) < 1 &&
             Math.abs(box.height - 844) < 1, `canvas at ${JSON.stringify(box)}`);
    });

    await check('a tap reaches the game as a touch', async () => {
      needLoad();
      const box = await canvasBox(page);
      const downs = await count(page, 0), ups = await count(page, 1);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.6);
      await waitCount(page, 0, downs + 1);
      await waitCount(page, 1, ups + 1);
    });

    await check('a tap starts the audio the browser held back', async () => {
      needLoad();
      const states = () => page.evaluate(() => Module.plinkstonePage.audioContexts().map((c) => c.state));
      if ((await states()).length === 0) return { skipped: 'the game opened no audio device' };
      // Headless Chromium lets audio start unasked; a phone's browser holds it until a gesture.
      await page.evaluate(() => Promise.all(Module.plinkstonePage.audioContexts().map((c) => c.suspend())));
      const held = await states();
      expect(held.every((s) => s === 'suspended'), `audio before the tap: ${held.join(', ')}`);
      const box = await canvasBox(page);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + 4);
      await page.waitForFunction(
          () => Module.plinkstonePage.audioContexts().every((c) => c.state === 'running'), null,
          { timeout: 10_000 }).catch(() => {});
      const after = await states();
      expect(after.every((s) => s === 'running'), `audio after the tap: ${after.join(', ')}`);
    });

    await check('a mouse click reaches the game as a mouse button', async () => {
      needLoad();
      const box = await canvasBox(page);
      const before = await count(page, 3);
      await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.6);
      await waitCount(page, 3, before + 1);
    });

    await check('saved progress survives a reload', async () => {
      needLoad();
      const value = 1000 + Math.floor(Math.random() * 100000);
      await page.evaluate((v) => {
        Module.ccall('plinkstone_set_pref', null, ['string', 'number'], ['webtest.reload', v]);
        Module._plinkstone_flush_prefs();
      }, value);
      await page.evaluate(() => Module.plinkstonePersist.idle());
      const files = await page.evaluate(() => Module.plinkstonePersist.files());
      expect(Object.keys(files).length > 0, 'nothing was written to the saved-progress folder');
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      const read = await page.evaluate(() => Module.ccall('plinkstone_pref', 'number', ['string', 'number'],
                                                          ['webtest.reload', -1]));
      expect(read === value, `read ${read} after the reload, saved ${value}`);
      return `files ${JSON.stringify(files)}`;
    });

    await check('hiding the page saves what the game has not flushed', async () => {
      needLoad();
      const value = 1000 + Math.floor(Math.random() * 100000);
      await page.evaluate((v) => Module.ccall('plinkstone_set_pref', null, ['string', 'number'],
                                              ['webtest.hide', v]), value);
      // What a tab switch or a locked phone sends.
      await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
      await page.evaluate(() => Module.plinkstonePersist.idle());
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      const read = await page.evaluate(() => Module.ccall('plinkstone_pref', 'number', ['string', 'number'],
                                                          ['webtest.hide', -1]));
      expect(read === value, `read ${read} after the reload, set ${value}`);
    });

    await check('the back button is the game\'s back key and stays on the page', async () => {
      needLoad();
      const at = page.url();
      // Browsers let a page catch "back" only after a gesture on it; the top bar is inert.
      const box = await canvasBox(page);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + 4);
      const before = await count(page, 2);
      await page.evaluate(() => history.back());
      await waitCount(page, 2, before + 1);
      // On the main menu the back key quits the game, which then offers a restart in place.
      expect(page.url() === at, `left the page for ${page.url()}`);
    });

    await phone.close();

    await check('the canvas stands centred in a desktop window', async () => {
      const desk = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 });
      const dp = await desk.newPage();
      watchConsole(dp, 'desktop');
      await dp.goto(url, { timeout: waitMs });
      await waitRunning(dp);
      const box = await canvasBox(dp);
      await desk.close();
      const width = 800 * 9 / 16;
      expect(Math.abs(box.height - 800) < 1 && Math.abs(box.width - width) < 1 &&
             Math.abs(box.x - (1280 - width) / 2) < 1, `canvas at ${JSON.stringify(box)}`);
    });

    await check('an autoplay match plays out as natively (the pinned line)', async () => {
      const pinned = readFileSync(join(here, '../app/autoplay_seed3_turns30.json'), 'utf8').trim();
      const ctx = await browser.newContext();
      const ap = await ctx.newPage();
      watchConsole(ap, 'autoplay');
      const line = new Promise((done) => ap.on('console', (msg) => {
        if (msg.text().startsWith('{"seed"')) done(msg.text());
      }));
      const flags = ['--headless', '--autoplay', '--seed', '3', '--turns', '30'];
      await ap.goto(`${url}?${flags.map((f) => `arg=${encodeURIComponent(f)}`).join('&')}`,
                    { timeout: waitMs });
      const report = await Promise.race([line, ap.waitForTimeout(waitMs).then(() => '')]);
      await ctx.close();
      const played = report.replace(/,"wall_seconds":[^,}]*/, '');
      expect(played === pinned, `played ${played || 'nothing'}, pinned ${pinned}`);
    });

    await check('the console shows no error', async () => {
      expect(consoleErrors.length === 0, consoleErrors.slice(0, 3).join(' | '));
    });
  } finally {
    await browser.close();
    server.close();
  }
}

try {
  await main();
} catch (err) {
  results.push('failed');
  console.log(`FAIL  browser test: ${err.message}`);
}
const n = (what) => results.filter((r) => r === what).length;
const skipped = n('skipped');
console.log(`${n('passed')} passed, ${n('failed')} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(n('failed') === 0 ? 0 : 1);
