// Makes the page's folder, ready for any static host, from the linked game (.js, .wasm, .data):
// the game's files under names that carry a hash of their contents (so a host may let browsers
// keep them for a year), the page, its manifest, icons and service worker, and a gzip and a
// brotli copy of every file that compresses, for hosts that serve precompressed files.
// Usage: node scripts/web/package.mjs BUILD_DIR WEB_SOURCE_DIR   -> BUILD_DIR/site/
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [buildDir, webDir] = process.argv.slice(2);
if (!buildDir || !webDir) {
  console.error('usage: package.mjs BUILD_DIR WEB_SOURCE_DIR');
  process.exit(2);
}
const site = join(buildDir, 'site');
rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// The game's files: plinkstone.<hash>.<ext>, with their sizes as the loader reads them.
const game = {};
for (const ext of ['js', 'wasm', 'data']) {
  const bytes = readFileSync(join(buildDir, `plinkstone.${ext}`));
  const name = `plinkstone.${hashOf(bytes)}.${ext}`;
  writeFileSync(join(site, name), bytes);
  game[ext] = { url: name, size: bytes.length };
}

const icons = readdirSync(join(webDir, 'icons')).filter((f) => f.endsWith('.png')).sort();
for (const icon of icons) copyFileSync(join(webDir, 'icons', icon), join(site, icon));
copyFileSync(join(webDir, 'manifest.webmanifest'), join(site, 'manifest.webmanifest'));

// Preloads in the same mode as the loader's fetch() (cors, same-origin credentials), or the
// browser would download each file twice.
const preloads = ['wasm', 'js', 'data']
    .map((ext) => `<link rel="preload" href="${game[ext].url}" as="fetch" crossorigin>`).join('\n');
const page = readFileSync(join(webDir, 'index.html'), 'utf8')
    .replace('/*GAME_FILES*/null', JSON.stringify(game))
    .replace('<!--PRELOADS-->', preloads);
writeFileSync(join(site, 'index.html'), page);

// One version for the whole page: any change in any file makes the service worker new, and it
// then replaces every cached file at once.
const cached = ['./', 'manifest.webmanifest', ...icons, ...Object.values(game).map((f) => f.url)];
const version = hashOf(cached.map((f) => hashOf(f === './' ? page : readFileSync(join(site, f)))).join());
const worker = readFileSync(join(webDir, 'sw.js'), 'utf8')
    .replace("'%VERSION%'", JSON.stringify(version))
    .replace('/*FILES*/[]', JSON.stringify(cached));
writeFileSync(join(site, 'sw.js'), worker);

let plain = 0, gz = 0, br = 0;
for (const name of readdirSync(site)) {
  const bytes = readFileSync(join(site, name));
  plain += bytes.length;
  if (name.endsWith('.png')) {  // already compressed
    gz += bytes.length;
    br += bytes.length;
    continue;
  }
  const g = gzipSync(bytes, { level: 9 });
  const b = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  writeFileSync(join(site, `${name}.gz`), g);
  writeFileSync(join(site, `${name}.br`), b);
  gz += g.length;
  br += b.length;
}
const mb = (n) => (n / 1e6).toFixed(3);
console.log(`site: ${site} (version ${version}): ${mb(plain)} MB, ${mb(gz)} MB gzip, ${mb(br)} MB brotli`);
