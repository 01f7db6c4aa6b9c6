// Serves the web build's folder over HTTP (no packages needed). The browser test uses it too.
// Usage: node scripts/web/serve.mjs DIR [--host 127.0.0.1] [--port 8080]
// 127.0.0.1 reaches only this computer; --host 0.0.0.0 lets a phone on the same network in.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { networkInterfaces } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

/** Starts serving `dir`; resolves to { server, url } once it listens. Port 0 picks a free one. */
export function startServer({ dir, host = '127.0.0.1', port = 8080, page = 'plinkstone.html' }) {
  const root = resolve(dir);
  const stem = page.replace(/\.html$/, '');
  const served = new Set(['.html', '.js', '.wasm', '.data'].map((ext) => stem + ext));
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
    if (path === '/') path = '/' + page;
    // Only the page's own files: the build folder around them stays private, which matters
    // once the server listens beyond this computer.
    const name = path.slice(1);
    if (!served.has(name)) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const file = join(root, name);
    let st;
    try {
      st = statSync(file);
    } catch {
      st = null;
    }
    if (!st || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': st.size,
      // A rebuild shows on the next reload.
      'Cache-Control': 'no-cache',
    });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      const shown = host.includes(':') ? `[${host}]` : host;
      ok({ server, url: `http://${shown}:${bound}/` });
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
    console.error('usage: serve.mjs DIR [--host 127.0.0.1] [--port 8080]');
    process.exit(2);
  }
  try {
    statSync(join(dir, 'plinkstone.html'));
  } catch {
    console.error(`serve: ${dir}/plinkstone.html is missing; build the web target first`);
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
