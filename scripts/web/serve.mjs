// Serves the page's folder (build/web/site) over HTTP as a static host should (no packages
// needed; the browser test uses it too): the precompressed copy the browser accepts (brotli,
// then gzip), a year's caching for the files whose names carry their content's hash, and
// validators (ETag) for the rest, which a return visit revalidates in one round trip.
// Usage: node scripts/web/serve.mjs SITE_DIR [--host 127.0.0.1] [--port 8080]
// 127.0.0.1 reaches only this computer; --host 0.0.0.0 lets a phone on the same network in.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { networkInterfaces } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

/** The folder's files, read once: name -> { plain, gz, br, etag }. */
function readSite(root) {
  const files = new Map();
  for (const name of readdirSync(root)) {
    if (name.endsWith('.gz') || name.endsWith('.br')) continue;
    const file = join(root, name);
    if (!statSync(file).isFile()) continue;
    const variant = (ext) => {
      try {
        return readFileSync(`${file}.${ext}`);
      } catch {
        return null;
      }
    };
    const plain = readFileSync(file);
    files.set(name, {
      plain, gz: variant('gz'), br: variant('br'),
      etag: `"${createHash('sha256').update(plain).digest('hex').slice(0, 16)}"`,
    });
  }
  return files;
}

/**
 * Starts serving `dir`; resolves to { server, url, stats } once it listens. Port 0 picks a free
 * one. `stats.bytes` counts the body bytes sent, `stats.requests` the requests by path.
 */
export function startServer({ dir, host = '127.0.0.1', port = 8080 }) {
  const files = readSite(resolve(dir));
  const stats = { bytes: 0, requests: [] };
  const server = createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    stats.requests.push(path);
    // Only the page's own files, looked up by name: nothing else on this computer is reachable,
    // which matters once the server listens beyond it.
    const name = path === '/' ? 'index.html' : path.slice(1);
    const file = files.get(name);
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': types[extname(name)] || 'application/octet-stream',
      'Cache-Control': hashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: file.etag,
      Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === file.etag) {
      res.writeHead(304, headers).end();
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let body = file.plain;
    if (file.br && /\bbr\b/.test(accepts)) {
      body = file.br;
      headers['Content-Encoding'] = 'br';
    } else if (file.gz && /\bgzip\b/.test(accepts)) {
      body = file.gz;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    stats.bytes += body.length;
    res.end(body);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      const shown = host.includes(':') ? `[${host}]` : host;
      ok({ server, url: `http://${shown}:${bound}/`, stats });
    });
  });
}

function lanAddresses() {
  return Object.values(networkInterfaces())
    .flat()
    .filter((a) => a && a.family === 'IPv4' && !a.internal)
    .map((a) => a.address);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    if (i < 0) return fallback;
    const value = args[i + 1];
    args.splice(i, 2);
    return value;
  };
  const host = opt('--host', '127.0.0.1');
  const port = Number(opt('--port', '8080'));
  const dir = args[0];
  if (!dir || !Number.isInteger(port)) {
    console.error('usage: serve.mjs SITE_DIR [--host 127.0.0.1] [--port 8080]');
    process.exit(2);
  }
  try {
    statSync(join(dir, 'index.html'));
  } catch {
    console.error(`serve: ${dir}/index.html is missing; build the web target first`);
    process.exit(1);
  }
  const { url } = await startServer({ dir, host, port });
  console.log(`Playing at ${url} (Ctrl+C stops)`);
  if (host === '0.0.0.0') {
    for (const a of lanAddresses()) console.log(`  from a phone on the same network: http://${a}:${port}/`);
  } else {
    console.log('  a phone on the same network: run with --host 0.0.0.0 and open http://<this computer\'s address>:' +
      port + '/');
  }
}
