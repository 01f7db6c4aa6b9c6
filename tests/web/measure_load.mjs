// Times the page on an emulated slow phone: the first visit (empty cache) and a return visit,
// each until the game's first frame, with Chromium's own CPU and network throttling.
// Usage: node tests/web/measure_load.mjs URL [URL...] [--cpu 4] [--kbps 1600] [--latency 150] [--runs 3]
// (serve the build first: scripts/web/serve.sh). Prints one line per run and the medians. With
// several URLs (an old and a new build served side by side) the runs take turns, so a busy
// machine slows each build alike.
import { chromium } from 'playwright-core';

import { findChromium } from './chromium.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i < 0 ? fallback : Number(args.splice(i, 2)[1]);
};
const cpu = opt('--cpu', 4);
const kbps = opt('--kbps', 1600);
const latency = opt('--latency', 150);
const runs = opt('--runs', 3);
const urls = args;
if (urls.length === 0) {
  console.error('usage: measure_load.mjs URL [URL...] [--cpu 4] [--kbps 1600] [--latency 150] [--runs 3]');
  process.exit(2);
}

// Milliseconds from the start of navigation to the game's first frame: the first display frame
// after the game reports that it runs (its frame callback is queued before this one).
const firstFrameMs = () => new Promise((done) => {
  const poll = () => {
    if (window.Module && Module.plinkstonePage && Module.plinkstonePage.running) {
      requestAnimationFrame(() => done(performance.now()));
    } else {
      setTimeout(poll, 5);
    }
  };
  poll();
});

async function visit(page, url) {
  const bytes = { n: 0 };
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency, downloadThroughput: kbps * 1000 / 8, uploadThroughput: kbps * 1000 / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  cdp.on('Network.loadingFinished', (e) => { bytes.n += e.encodedDataLength; });
  await page.goto(url, { waitUntil: 'commit', timeout: 120_000 });
  const ms = await page.evaluate(firstFrameMs);
  const marks = await page.evaluate(() => performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('plinkstone-'))
      .map((m) => `${m.name.slice(11)} ${(m.startTime / 1000).toFixed(2)}`).join(', '));
  await cdp.detach();
  return { ms, bytes: bytes.n, marks };
}

// A fresh browser each run: nothing of an earlier run can be cached anywhere.
const launch = () => chromium.launch({
  executablePath: findChromium(), headless: true, chromiumSandbox: !(process.getuid && process.getuid() === 0),
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const first = urls.map(() => []);
const again = urls.map(() => []);
for (let i = 0; i < runs; ++i) {
  for (const [u, url] of urls.entries()) {
    const browser = await launch();
    try {
      const context = await browser.newContext({
        viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
      });
      const page = await context.newPage();
      const a = await visit(page, url);
      // Let the page finish what it does after its first frame (caching for next time).
      await page.waitForTimeout(3000);
      const b = await visit(page, url);
      first[u].push(a.ms);
      again[u].push(b.ms);
      const which = urls.length > 1 ? ` ${url}` : '';
      console.log(`run ${i + 1}${which}: first visit ${(a.ms / 1000).toFixed(2)} s (${(a.bytes / 1e6).toFixed(3)} MB ` +
                  `over the network), return visit ${(b.ms / 1000).toFixed(2)} s (${(b.bytes / 1e6).toFixed(3)} MB)`);
      if (a.marks) console.log(`       first: ${a.marks}; return: ${b.marks}`);
    } finally {
      await browser.close();
    }
  }
}
const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)] / 1000;
for (const [u, url] of urls.entries()) {
  const which = urls.length > 1 ? ` ${url}` : '';
  console.log(`median of ${runs}${which} (CPU ${cpu}x slower, ${kbps} kbit/s, ${latency} ms): first visit ` +
              `${median(first[u]).toFixed(2)} s, return visit ${median(again[u]).toFixed(2)} s`);
}
