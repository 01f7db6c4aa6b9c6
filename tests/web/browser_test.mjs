// Plays the web build's page (BUILD_DIR/site) in the system's headless Chromium as a phone
// player would: it loads within its download budget, draws, takes taps as touches and clicks
// as a mouse, maps the back button to the game's back key, keeps saved progress over reloads,
// closes and second tabs, pauses when hidden, shares, installs and plays offline, lays the
// canvas out for a phone upright, in landscape and on a desktop, and logs no error; the
// browser build's physics must also give the natively pinned hash (tests/web/physics_hash.cpp).
// Usage: node tests/web/browser_test.mjs [BUILD_DIR]   (default build/web)
// Chromium: the one on PATH, or PLINKSTONE_CHROMIUM. PLINKSTONE_SHOTS=DIR also saves pictures
// of a tall phone upright, landscape and the loading screen there. Ends with "N passed, N failed".
import { spawnSync } from 'node:child_process';
import { accessSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { startServer } from '../../scripts/web/serve.mjs';
import { findChromium } from './chromium.mjs';
import { colourHistogram, decodePNG } from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.argv[2] || join(here, '../../build/web'));
const siteDir = join(buildDir, 'site');
const waitMs = 60_000;  // a cold page on a busy 2-core machine
const downloadBudget = 1_000_000;  // bytes over the network for a first visit, all files
const shotsDir = process.env.PLINKSTONE_SHOTS || '';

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

const phoneView = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

/** Page coordinates of a point of the game's 720 x 1280 canvas (a 9:16 picture in the canvas box). */
async function canvasPoint(page, x, y) {
  const box = await canvasBox(page);
  const k = Math.min(box.width / 720, box.height / 1280);
  return { x: box.x + (box.width - 720 * k) / 2 + x * k, y: box.y + (box.height - 1280 * k) / 2 + y * k };
}
async function tapButton(page, name) {
  const r = await page.evaluate((n) => [0, 1, 2, 3].map((i) => Module.ccall('plinkstone_button_rect', 'number',
                                                                             ['string', 'number'], [n, i])), name);
  expect(r[0] >= 0, `no button ${name}`);
  const p = await canvasPoint(page, r[0] + r[2] / 2, r[1] + r[3] / 2);
  await page.touchscreen.tap(p.x, p.y);
}
const shown = (page, screen) => page.evaluate((n) => Module.ccall('plinkstone_screen_shown', 'number', ['string'], [n]),
                                              screen);
async function waitShown(page, screen) {
  await page.waitForFunction((n) => Module.ccall('plinkstone_screen_shown', 'number', ['string'], [n]) === 1, screen,
                             { timeout: 10_000 });
}
const readPref = (page, key) => page.evaluate((k) => Module.ccall('plinkstone_pref', 'number', ['string', 'number'],
                                                                  [k, -1]), key);
// Sets a value and flushes the store, as the game does when a coin is won.
const savePref = (page, key, value) => page.evaluate(([k, v]) => {
  Module.ccall('plinkstone_set_pref', null, ['string', 'number'], [k, v]);
  Module._plinkstone_flush_prefs();
}, [key, value]);
const noticeShown = (page) => page.evaluate(() => getComputedStyle(document.getElementById('notice')).display !== 'none');
// What a tab switch or a locked phone does to the page (headless Chromium never hides one).
const setVisibility = (page, state) => page.evaluate((v) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => v === 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
}, state);
const audioStates = (page) => page.evaluate(() => Module.plinkstonePage.audioContexts().map((c) => c.state));
async function shot(page, name) {
  if (!shotsDir) return;
  mkdirSync(shotsDir, { recursive: true });
  writeFileSync(join(shotsDir, name), await page.screenshot());
}

async function main() {
  accessSync(join(siteDir, 'index.html'));
  const { server, url, stats } = await startServer({ dir: siteDir, port: 0 });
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
    const phone = await browser.newContext(phoneView);
    const page = await phone.newPage();
    watchConsole(page, 'phone');
    let loaded = false;
    // The page's own requests for the game's files (the offline copy's come from the service
    // worker): who asked for each, in order.
    const askers = new Map();
    const network = await phone.newCDPSession(page);
    await network.send('Network.enable');
    network.on('Network.requestWillBeSent', (e) => {
      const name = new URL(e.request.url).pathname.slice(1);
      if (/^plinkstone\.[0-9a-f]{12}\./.test(name)) askers.set(name, [...(askers.get(name) || []), e.initiator.type]);
    });

    await check('the page loads within its download budget, all files compressed', async () => {
      await page.goto(url, { timeout: waitMs });
      await waitRunning(page);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('loading')).display === 'none',
                                 null, { timeout: 10_000 });
      loaded = true;
      // The offline copy is part of a first visit's download.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 20_000 });
      expect(stats.bytes <= downloadBudget, `${stats.bytes} bytes over the network, budget ${downloadBudget}`);
      return `${(stats.bytes / 1e6).toFixed(3)} MB in ${stats.requests.length} requests`;
    });
    const needLoad = () => expect(loaded, 'the page did not load');

    await check('a first visit asks for the game\'s files from the page\'s head, each once', async () => {
      needLoad();
      const game = [...askers.keys()];
      expect(['js', 'wasm', 'data'].every((ext) => game.some((n) => n.endsWith(`.${ext}`))),
             `game files seen: ${game.join(', ')}`);
      for (const name of game) {
        const by = askers.get(name);
        expect(by[0] === 'parser', `${name} was first asked for by ${by[0]}, not the HTML`);
        expect(by.length === 1, `${name} was requested ${by.length} times (${by.join(', ')})`);
      }
      await network.detach();
      return game.join(', ');
    });

    await check('the game draws (a screenshot of the canvas is not one colour)', async () => {
      needLoad();
      let colours = 0;
      const until = Date.now() + 20_000;
      while (Date.now() < until) {
        const picture = decodePNG(await page.locator('#canvas').screenshot());
        colours = colourHistogram(picture).size;
        if (colours > 1) return `${colours} colours in ${picture.width}x${picture.height}`;
        await page.waitForTimeout(250);
      }
      throw new Error(`the canvas stayed one colour (${colours})`);
    });

    await check('the canvas fills a tall phone upright, its backdrop reaching above and below the picture', async () => {
      needLoad();
      const box = await canvasBox(page);
      expect(Math.abs(box.x) < 1 && Math.abs(box.y) < 1 && Math.abs(box.width - 390) < 1 &&
             Math.abs(box.height - 844) < 1, `canvas at ${JSON.stringify(box)}`);
      const picture = decodePNG(await page.screenshot());
      const at = (x, y) => {
        const i = (y * picture.width + x) * picture.channels;
        return [picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]];
      };
      // The bars are the rows above and below the 9:16 picture (390 x 693 of 844).
      for (const y of [2, picture.height - 3]) {
        const c = at(Math.floor(picture.width / 2), y);
        expect(c.some((v) => v > 8), `row ${y} is black: ${c}`);
      }
      await shot(page, 'phone-upright.png');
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
      if ((await audioStates(page)).length === 0) return { skipped: 'the game opened no audio device' };
      // Headless Chromium lets audio start unasked; a phone's browser holds it until a gesture.
      await page.evaluate(() => Promise.all(Module.plinkstonePage.audioContexts().map((c) => c.suspend())));
      const held = await audioStates(page);
      expect(held.every((s) => s === 'suspended'), `audio before the tap: ${held.join(', ')}`);
      const box = await canvasBox(page);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + 4);
      await page.waitForFunction(
          () => Module.plinkstonePage.audioContexts().every((c) => c.state === 'running'), null,
          { timeout: 10_000 }).catch(() => {});
      const after = await audioStates(page);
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
      await savePref(page, 'webtest.reload', value);
      const files = await page.evaluate(() => Module.plinkstonePersist.files());
      expect(Object.keys(files).length > 0, 'nothing was written to the saved-progress folder');
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      const read = await readPref(page, 'webtest.reload');
      expect(read === value, `read ${read} after the reload, saved ${value}`);
      return `files ${JSON.stringify(files)}`;
    });

    await check('two saves in the same millisecond both reach the next visit', async () => {
      needLoad();
      // A value's bytes change, the file's size does not: the second save must be copied too.
      const base = 2000 + Math.floor(Math.random() * 100000);
      await page.evaluate((v) => {
        const save = (value) => {
          Module.ccall('plinkstone_set_pref', null, ['string', 'number'], ['webtest.twice', value]);
          Module._plinkstone_flush_prefs();
        };
        // The clock held still, as a fast save sees it: both writes get the same time stamp.
        const now = Date.now;
        const frozen = now();
        Date.now = () => frozen;
        try {
          save(v);
          save(v + 1);
        } finally {
          Date.now = now;
        }
      }, base);
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      const read = await readPref(page, 'webtest.twice');
      expect(read === base + 1, `read ${read} after the reload, saved ${base} then ${base + 1}`);
    });

    await check('a damaged save is set aside and its readable values carried into a fresh one', async () => {
      needLoad();
      const key = 'webtest.damage';
      const value = 0x5a5a5a;
      await savePref(page, key, value);
      await page.evaluate(() => Module.plinkstonePersist.idle());
      // One byte of the row's first copy, right after its key: the check at start must catch
      // it, and the second copy vouches for the value.
      const flipped = await page.evaluate((k) => {
        const name = 'plinkstone.file.prefs.save';
        const raw = atob(localStorage.getItem(name));
        const at = raw.indexOf(k);
        if (at < 0) return false;
        const bytes = Uint8Array.from(raw, (c) => c.charCodeAt(0));
        bytes[at + k.length] ^= 0x0f;
        localStorage.setItem(name, btoa(String.fromCharCode(...bytes)));
        return true;
      }, key);
      expect(flipped, 'the saved file does not hold the key');
      const said = [];
      const listen = (msg) => said.push(msg.text());
      page.on('console', listen);
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      page.off('console', listen);
      const read = await readPref(page, key);
      expect(read === value, `read ${read} after the reload, saved ${value}`);
      const files = Object.keys(await page.evaluate(() => Module.plinkstonePersist.files()));
      expect(files.some((f) => f.startsWith('prefs.save.damaged-')), `no damaged file set aside: ${files.join(', ')}`);
      expect(said.some((t) => t.includes('is damaged') && t.includes('fresh file')), `the game did not say so: ${said.join(' | ')}`);
      return files.join(', ');
    });

    await check('hiding the page saves what the game has not flushed', async () => {
      needLoad();
      const value = 1000 + Math.floor(Math.random() * 100000);
      await page.evaluate((v) => Module.ccall('plinkstone_set_pref', null, ['string', 'number'],
                                              ['webtest.hide', v]), value);
      await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      const read = await readPref(page, 'webtest.hide');
      expect(read === value, `read ${read} after the reload, set ${value}`);
    });

    await check('an unfinished match is kept in the same saves and offered again after a reload', async () => {
      needLoad();
      await waitShown(page, 'title');
      await tapButton(page, 'PlayButton');
      await waitShown(page, 'hud');
      // The first turn start is kept once the launcher is armed, half a second into the match.
      await page.waitForFunction(() => Module.ccall('plinkstone_pref', 'number', ['string', 'number'],
                                                    ['KeptMatch.Turn', -1]) === 1, null, { timeout: 10_000 });
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      await waitShown(page, 'title');
      expect(await readPref(page, 'KeptMatch.Turn') === 1, 'the kept match is gone after the reload');
      await tapButton(page, 'ContinueMatchButton');
      await waitShown(page, 'hud');
      expect(await shown(page, 'title') === 0, 'Continue left the title card up');
      // Back to the title card for the checks that follow.
      await page.reload({ timeout: waitMs });
      await waitRunning(page);
      await waitShown(page, 'title');
    });

    await check('the back button is the game\'s back key, and on the title card it leaves the game running', async () => {
      needLoad();
      const at = page.url();
      // Browsers let a page catch "back" only after a gesture on it; the top bar is inert.
      const box = await canvasBox(page);
      await page.touchscreen.tap(box.x + box.width / 2, box.y + 4);
      const before = await count(page, 2);
      await page.evaluate(() => history.back());
      await waitCount(page, 2, before + 1);
      await page.waitForTimeout(300);
      expect(page.url() === at, `left the page for ${page.url()}`);
      expect(await page.evaluate(() => Module.plinkstonePage.running), 'the game ended');
      expect(await shown(page, 'title') === 1, 'the title card went away');
    });

    await check('hiding the page pauses the match and stops the sound; showing it brings the sound back only', async () => {
      needLoad();
      await tapButton(page, 'PlayButton');
      await waitShown(page, 'hud');
      expect(await shown(page, 'pause') === 0, 'paused before hiding');
      await setVisibility(page, 'hidden');
      expect(await shown(page, 'pause') === 1, 'the match did not pause');
      await page.waitForFunction(() => Module.plinkstonePage.audioContexts().every((c) => c.state !== 'running'),
                                 null, { timeout: 5_000 }).catch(() => {});
      const hidden = await audioStates(page);
      expect(hidden.every((s) => s !== 'running'), `sound while hidden: ${hidden.join(', ')}`);
      await setVisibility(page, 'visible');
      await page.waitForFunction(() => Module.plinkstonePage.audioContexts().every((c) => c.state === 'running'),
                                 null, { timeout: 5_000 }).catch(() => {});
      const back = await audioStates(page);
      expect(back.every((s) => s === 'running'), `sound after showing: ${back.join(', ')}`);
      await page.waitForTimeout(300);
      expect(await shown(page, 'pause') === 1, 'showing the page resumed the match');
    });

    await check('a second finger cancels the aim instead of firing; one finger fires', async () => {
      needLoad();
      const turn = () => page.evaluate(() => Module._plinkstone_turn());
      if (await shown(page, 'pause')) await tapButton(page, 'ResumeButton');
      await page.waitForFunction(() => Module.ccall('plinkstone_screen_shown', 'number', ['string'], ['pause']) === 0,
                                 null, { timeout: 5_000 });
      await page.waitForTimeout(1500);  // the board settles before the launcher takes an aim
      const cdp = await page.context().newCDPSession(page);
      const touch = async (type, points) => {
        const at = [];
        for (const [x, y, id] of points) at.push({ ...(await canvasPoint(page, x, y)), id });
        await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: at });
        await page.waitForTimeout(120);  // a frame or more apart, as fingers are
      };
      const before = await turn();
      // Aim with one finger, put a second one down, lift both: a pinch, not a shot.
      await touch('touchStart', [[360, 900, 1]]);
      await touch('touchMove', [[330, 800, 1]]);
      await touch('touchMove', [[300, 700, 1]]);
      await touch('touchStart', [[300, 700, 1], [500, 600, 2]]);
      await touch('touchMove', [[290, 690, 1], [520, 580, 2]]);
      await touch('touchEnd', [[290, 690, 1]]);
      await touch('touchEnd', []);
      await page.waitForTimeout(3000);  // a volley would be back by now
      const afterPinch = await turn();
      await touch('touchStart', [[360, 900, 3]]);
      await touch('touchMove', [[330, 800, 3]]);
      await touch('touchMove', [[300, 700, 3]]);
      await touch('touchEnd', []);
      await page.waitForFunction((t) => Module._plinkstone_turn() > t, afterPinch, { timeout: 15_000 }).catch(() => {});
      const afterDrag = await turn();
      await cdp.detach();
      expect(afterPinch === before, `the pinch fired a volley (turn ${before} -> ${afterPinch})`);
      expect(afterDrag > afterPinch, 'a one-finger aim did not fire either, so the test saw nothing');
      return `turn ${before} after the pinch, ${afterDrag} after one finger`;
    });

    await check('share without a share sheet downloads the picture and copies the text', async () => {
      needLoad();
      await phone.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });
      await page.evaluate(() => Module._plinkstone_show_game_over());
      await waitShown(page, 'gameover');
      await page.waitForTimeout(600);  // the card's buttons wake with it
      const download = page.waitForEvent('download', { timeout: 10_000 });
      await tapButton(page, 'ShareButton');
      const file = await download;
      expect(/^\d{4}-\d\d-\d\d-\d{6}\.png$/.test(file.suggestedFilename()), `downloaded ${file.suggestedFilename()}`);
      const bytes = decodePNG(readFileSync(await file.path()));
      expect(bytes.width > 100 && bytes.height > 100, `a ${bytes.width}x${bytes.height} picture`);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      expect(copied.startsWith('Plinkstone\nMy Best Score is '), `clipboard: ${JSON.stringify(copied)}`);
      return `${file.suggestedFilename()}, ${bytes.width}x${bytes.height}`;
    });

    await phone.close();

    await check('share with a share sheet hands it the picture and the text', async () => {
      const ctx = await browser.newContext(phoneView);
      // A phone browser's Web Share with files, recorded instead of opened.
      await ctx.addInitScript(() => {
        window.__shared = [];
        navigator.canShare = (data) => !!(data && data.files && data.files.length);
        navigator.share = (data) => {
          window.__shared.push({ title: data.title, text: data.text,
                                 files: data.files.map((f) => ({ name: f.name, type: f.type, size: f.size })) });
          return Promise.resolve();
        };
      });
      const p = await ctx.newPage();
      watchConsole(p, 'share');
      await p.goto(url, { timeout: waitMs });
      await waitRunning(p);
      await p.evaluate(() => Module._plinkstone_show_game_over());
      await waitShown(p, 'gameover');
      await p.waitForTimeout(600);
      await tapButton(p, 'ShareButton');
      await p.waitForFunction(() => window.__shared.length > 0, null, { timeout: 10_000 });
      const got = (await p.evaluate(() => window.__shared))[0];
      await ctx.close();
      expect(got.files.length === 1 && got.files[0].type === 'image/png' && got.files[0].size > 1000,
             `files ${JSON.stringify(got.files)}`);
      expect(got.title === 'Plinkstone' && got.text.includes('My Best Score is'), `text ${JSON.stringify(got.text)}`);
    });

    await check('a page holding an older page\'s SQLite saves starts with their coins, best score and kept match', async () => {
      // Made by the native game's real stores (scripts/web/test.sh), with what it saved.
      const oldSaves = join(buildDir, 'old-saves');
      const saved = JSON.parse(readFileSync(join(oldSaves, 'expected.json'), 'utf8'));
      const oldFiles = {};
      for (const name of ['prefs.sqlite', 'game_services.db']) {
        // Natively the file was in write-ahead log mode, its log emptied when the game ended;
        // the page's SQLite had no such mode: these two header bytes say rollback journal.
        const bytes = readFileSync(join(oldSaves, name));
        bytes[18] = 1;
        bytes[19] = 1;
        oldFiles[name] = bytes.toString('base64');
      }
      const ctx = await browser.newContext(phoneView);
      // The page's storage as an older page left it, before the game first runs there.
      await ctx.addInitScript((files) => {
        if (sessionStorage.getItem('webtest.seeded')) return;
        sessionStorage.setItem('webtest.seeded', '1');
        for (const [name, base64] of Object.entries(files)) localStorage.setItem(`plinkstone.file.${name}`, base64);
      }, oldFiles);
      const p = await ctx.newPage();
      watchConsole(p, 'old saves');
      const said = [];
      p.on('console', (msg) => said.push(msg.text()));
      await p.goto(url, { timeout: waitMs });
      await waitRunning(p);
      await waitShown(p, 'title');
      const read = {};
      for (const key of ['COINS', 'BEST_SCORE', 'KeptMatch.Turn', 'KeptMatch.Check']) read[key] = await readPref(p, key);
      expect(read.COINS === saved.coins && read.BEST_SCORE === saved.best && read['KeptMatch.Turn'] === saved.kept_turn &&
             read['KeptMatch.Check'] === saved.check, `read ${JSON.stringify(read)}, saved ${JSON.stringify(saved)}`);
      for (const name of ['prefs.sqlite', 'game_services.db']) {
        expect(said.some((t) => t.includes(`carried the`) && t.includes(`"/persist/${name}"`)), `nothing said of ${name}: ${said.join(' | ')}`);
      }
      const files = Object.keys(await p.evaluate(() => Module.plinkstonePersist.files())).sort();
      const want = ['game_services.db.migrated', 'game_services.save', 'prefs.save', 'prefs.sqlite.migrated'];
      expect(want.every((f) => files.includes(f)) && !files.includes('prefs.sqlite') && !files.includes('game_services.db'),
             `files ${files.join(', ')}`);
      // The next save writes the new files out, and the leaderboard's score went with them.
      await savePref(p, 'webtest.migrated', 1);
      const stored = await p.evaluate(() => {
        const out = {};
        for (let i = 0; i < localStorage.length; ++i) out[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
        return out;
      });
      const services = Buffer.from(stored['plinkstone.file.game_services.save'] || '', 'base64').toString('latin1');
      const oldServices = Buffer.from(oldFiles['game_services.db'], 'base64').toString('latin1');
      const board = oldServices.match(/CgkI[A-Za-z0-9_-]{14}/);
      expect(board && services.includes(board[0]), 'the scores and achievements did not reach the new file');
      expect(!('plinkstone.file.prefs.sqlite' in stored), 'the old file is still where the page reads saves');
      // Played on: the kept match continues where it stood.
      await tapButton(p, 'ContinueMatchButton');
      await waitShown(p, 'hud');
      const turn = await p.evaluate(() => Module._plinkstone_turn());
      await ctx.close();
      expect(turn === saved.kept_turn, `continued at turn ${turn}, kept ${saved.kept_turn}`);
      return `coins ${read.COINS}, best ${read.BEST_SCORE}, kept turn ${read['KeptMatch.Turn']}`;
    });

    await check('the screen is kept awake while the game shows, where the browser allows it', async () => {
      const ctx = await browser.newContext(phoneView);
      await ctx.addInitScript(() => {
        window.__wake = [];
        Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
          request: (type) => {
            window.__wake.push(type);
            const lock = new EventTarget();
            lock.release = () => { lock.dispatchEvent(new Event('release')); return Promise.resolve(); };
            return Promise.resolve(lock);
          },
        } });
      });
      const p = await ctx.newPage();
      watchConsole(p, 'wake lock');
      await p.goto(url, { timeout: waitMs });
      await waitRunning(p);
      await p.waitForFunction(() => window.__wake.length > 0, null, { timeout: 10_000 }).catch(() => {});
      const asked = await p.evaluate(() => window.__wake.slice());
      await ctx.close();
      expect(asked.includes('screen'), `wake locks asked for: ${JSON.stringify(asked)}`);
    });

    await check('without any storage the page says once that progress will not be kept', async () => {
      const ctx = await browser.newContext(phoneView);
      await ctx.addInitScript(() => {
        Object.defineProperty(window, 'localStorage', { configurable: true, get: () => { throw new Error('denied'); } });
        Object.defineProperty(window, 'indexedDB', { configurable: true, value: undefined });
      });
      const p = await ctx.newPage();
      await p.goto(url, { timeout: waitMs });
      await waitRunning(p);
      const toast = await p.evaluate(() => ({ shown: getComputedStyle(document.getElementById('toast')).display !== 'none',
                                              text: document.getElementById('toast').textContent }));
      await p.waitForTimeout(8000);
      const later = await p.evaluate(() => getComputedStyle(document.getElementById('toast')).display !== 'none');
      await ctx.close();
      expect(toast.shown && /no saved progress/.test(toast.text), `toast ${JSON.stringify(toast)}`);
      expect(!later, 'the message stayed up');
    });

    await check('the page installs: a manifest with the name, portrait, full screen and its icons', async () => {
      const ctx = await browser.newContext(phoneView);
      const p = await ctx.newPage();
      await p.goto(url, { timeout: waitMs });
      const href = await p.evaluate(() => document.querySelector('link[rel=manifest]').href);
      const manifest = JSON.parse(await (await fetch(href)).text());
      expect(manifest.name === 'Plinkstone' && manifest.display === 'fullscreen' &&
             manifest.orientation === 'portrait' && /^#[0-9a-f]{6}$/i.test(manifest.theme_color) &&
             manifest.start_url, `manifest ${JSON.stringify(manifest)}`);
      const sizes = [];
      for (const icon of manifest.icons) {
        const png = decodePNG(Buffer.from(await (await fetch(new URL(icon.src, href))).arrayBuffer()));
        expect(icon.sizes === `${png.width}x${png.height}`, `${icon.src} is ${png.width}x${png.height}, says ${icon.sizes}`);
        sizes.push(png.width);
      }
      await ctx.close();
      expect(sizes.includes(192) && sizes.includes(512), `icon sizes ${sizes.join(', ')}`);
    });

    await check('after a first visit the game plays with no network', async () => {
      // A server of its own, shut down for the second visit: nothing can come from the network.
      const own = await startServer({ dir: siteDir, port: 0 });
      const ctx = await browser.newContext(phoneView);
      const p = await ctx.newPage();
      watchConsole(p, 'offline');
      try {
        await p.goto(own.url, { timeout: waitMs });
        await waitRunning(p);
        await p.evaluate(() => navigator.serviceWorker.ready);
        await p.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 20_000 });
        const value = 5000 + Math.floor(Math.random() * 1000);
        await savePref(p, 'webtest.offline', value);
        own.server.closeAllConnections();
        own.server.close();
        await ctx.setOffline(true);
        await p.reload({ timeout: waitMs });
        await waitRunning(p);
        const read = await readPref(p, 'webtest.offline');
        expect(read === value, `read ${read} offline, saved ${value}`);
      } finally {
        await ctx.close();
        own.server.closeAllConnections();
        own.server.close();
      }
    });

    await check('a new version replaces the old one whole, offline copy included', async () => {
      // The same page published again with one change, on the same address.
      const v2 = mkdtempSync(join(tmpdir(), 'plinkstone-v2-'));
      cpSync(siteDir, v2, { recursive: true });
      for (const f of ['index.html', 'sw.js']) {
        rmSync(join(v2, `${f}.br`));
        rmSync(join(v2, `${f}.gz`));
      }
      writeFileSync(join(v2, 'index.html'), readFileSync(join(v2, 'index.html'), 'utf8')
          .replace('<title>', '<meta name="edition" content="second"><title>'));
      const worker = readFileSync(join(v2, 'sw.js'), 'utf8');
      const old = /const VERSION = "([0-9a-f]+)"/.exec(worker)[1];
      writeFileSync(join(v2, 'sw.js'), worker.replace(`"${old}"`, '"5ec0d0000000"'));
      let first = await startServer({ dir: siteDir, port: 0 });
      const port = new URL(first.url).port;
      const ctx = await browser.newContext(phoneView);
      const p = await ctx.newPage();
      watchConsole(p, 'new version');
      try {
        await p.goto(first.url, { timeout: waitMs });
        await waitRunning(p);
        await p.evaluate(() => navigator.serviceWorker.ready);
        await p.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 20_000 });
        first.server.closeAllConnections();
        first.server.close();
        first = await startServer({ dir: v2, port: Number(port) });
        await p.reload({ timeout: waitMs });  // still the old page, from its cache
        await waitRunning(p);
        // What a visit does: the browser looks for a new worker (the page asks at each load too).
        await p.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
        const until = Date.now() + 30_000;
        let names = [];
        while (Date.now() < until) {
          names = await p.evaluate(() => caches.keys());
          if (names.length === 1 && names[0] === 'plinkstone-5ec0d0000000') break;
          await p.waitForTimeout(250);
        }
        expect(names.length === 1 && names[0] === 'plinkstone-5ec0d0000000',
               `caches after the update: ${names.join(', ')}; asked the new server for ${first.stats.requests.join(' ')}`);
        await p.reload({ timeout: waitMs });
        await waitRunning(p);
        const edition = await p.evaluate(() => document.querySelector('meta[name=edition]'));
        expect(edition, 'the reload after the update still shows the old page');
      } finally {
        await ctx.close();
        first.server.closeAllConnections();
        first.server.close();
        rmSync(v2, { recursive: true, force: true });
      }
    });

    await check('two tabs: one plays, the other says so and takes over when asked, without losing a save', async () => {
      const ctx = await browser.newContext(phoneView);
      const a = await ctx.newPage();
      watchConsole(a, 'tab A');
      await a.goto(url, { timeout: waitMs });
      await waitRunning(a);
      const b = await ctx.newPage();
      watchConsole(b, 'tab B');
      await b.goto(url, { timeout: waitMs });
      await b.waitForFunction(() => getComputedStyle(document.getElementById('notice')).display !== 'none', null,
                              { timeout: waitMs });
      expect(!(await b.evaluate(() => !!(window.Module && Module.plinkstonePage.running))), 'tab B plays as well');
      await savePref(a, 'webtest.tabs', 111);
      await b.click('#play-here');
      await waitRunning(b);
      expect(await readPref(b, 'webtest.tabs') === 111, 'tab B did not get tab A\'s last save');
      await a.waitForFunction(() => getComputedStyle(document.getElementById('notice')).display !== 'none', null,
                              { timeout: 10_000 });
      const says = await a.textContent('#notice-text');
      expect(/another tab/.test(says), `tab A says ${JSON.stringify(says)}`);
      // Tab A's game has stopped: nothing it does may write over tab B's progress.
      await savePref(b, 'webtest.tabs', 222);
      await a.evaluate(() => {
        Module.ccall('plinkstone_set_pref', null, ['string', 'number'], ['webtest.tabs', 999]);
        window.dispatchEvent(new Event('pagehide'));
      });
      await b.reload({ timeout: waitMs });
      await waitRunning(b);
      const read = await readPref(b, 'webtest.tabs');
      await ctx.close();
      expect(read === 222, `read ${read}, tab B saved 222`);
    });

    await check('a page closed 0-50 ms after a save keeps it (20 times)', async () => {
      const ctx = await browser.newContext(phoneView);
      let lost = 0;
      let previous = null;
      for (let i = 0; i <= 20; ++i) {
        const p = await ctx.newPage();
        watchConsole(p, `close ${i}`);
        await p.goto(url, { timeout: waitMs });
        // The closed page's play lock may take a moment to go.
        await p.waitForFunction(() => (window.Module && Module.plinkstonePage.running) ||
                                      getComputedStyle(document.getElementById('notice')).display !== 'none',
                                null, { timeout: waitMs });
        if (await noticeShown(p)) await p.click('#play-here');
        await waitRunning(p);
        if (previous !== null && await readPref(p, 'webtest.close') !== previous) ++lost;
        if (i === 20) {
          await p.close();
          break;
        }
        previous = 100 + i;
        await savePref(p, 'webtest.close', previous);
        await p.waitForTimeout(Math.floor(Math.random() * 51));
        await p.close();
      }
      await ctx.close();
      expect(lost === 0, `${lost} of 20 saves lost`);
    });

    await check('landscape on a phone: the game centred, a hint to hold it upright', async () => {
      const ctx = await browser.newContext({ ...phoneView, viewport: { width: 844, height: 390 } });
      const p = await ctx.newPage();
      watchConsole(p, 'landscape');
      await p.goto(url, { timeout: waitMs });
      await waitRunning(p);
      const box = await canvasBox(p);
      const hint = await p.evaluate(() => getComputedStyle(document.getElementById('turn-left')).display);
      await p.waitForTimeout(500);
      await shot(p, 'phone-landscape.png');
      await ctx.close();
      const width = 390 * 9 / 16;
      expect(Math.abs(box.width - width) < 1 && Math.abs(box.x - (844 - width) / 2) < 1, `canvas at ${JSON.stringify(box)}`);
      expect(hint !== 'none', 'no hint to turn the phone');
    });

    await check('the loading screen shows the name and progress over all the files', async () => {
      const ctx = await browser.newContext(phoneView);
      const p = await ctx.newPage();
      const cdp = await ctx.newCDPSession(p);
      await cdp.send('Network.enable');
      // Slow enough to watch: about two seconds for the whole page.
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 50, downloadThroughput: 300_000,
                                                           uploadThroughput: 300_000 });
      await p.goto(url, { waitUntil: 'commit', timeout: waitMs });
      const seen = new Set();
      let name = '';
      let pictured = false;
      const until = Date.now() + waitMs;
      while (Date.now() < until) {
        const state = await p.evaluate(() => ({
          name: document.querySelector('#loading h1') && document.querySelector('#loading h1').textContent,
          text: document.getElementById('status') && document.getElementById('status').textContent,
          running: !!(window.Module && Module.plinkstonePage && Module.plinkstonePage.running),
        })).catch(() => ({}));
        if (state.running) break;
        const m = /(\d+)%/.exec(state.text || '');
        if (m) {
          seen.add(Number(m[1]));
          name = state.name;
          if (!pictured && Number(m[1]) >= 30) {
            await shot(p, 'loading.png');
            pictured = true;
          }
        }
        await p.waitForTimeout(50);
      }
      await ctx.close();
      const values = [...seen].sort((x, y) => x - y);
      expect(name === 'Plinkstone', `the loading screen shows ${JSON.stringify(name)}`);
      expect(values.some((v) => v >= 20 && v <= 80) && values[values.length - 1] >= 95,
             `progress seen: ${values.join(' ')}`);
      return `progress seen: ${values.length} steps up to ${values[values.length - 1]}%`;
    });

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

    await check('the browser build steps the shared board as natively (the pinned physics hash)', async () => {
      // Built beside the page by scripts/web/test.sh; it compares itself with the pinned values.
      const run = spawnSync(process.execPath, ['--no-experimental-fetch', join(buildDir, 'physics_hash.js')],
                            { encoding: 'utf8', timeout: waitMs });
      const said = `${run.stdout || ''}${run.stderr || ''}`.trim().split('\n').join(', ');
      expect(run.status === 0, said || String(run.error));
      return said;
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
