// The page's service worker: after a first visit the whole game is in one cache per version,
// so it installs to a home screen and plays with no network. A new version fills its own cache
// completely before it takes over, then deletes the older ones: a page never mixes files of
// two versions. scripts/web/package.mjs fills in the version and the file list.
const VERSION = '%VERSION%';
const FILES = /*FILES*/[];
const CACHE = `plinkstone-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // 'no-cache' revalidates the page itself; the hashed files come from the HTTP cache if there.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('plinkstone-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // Opening the page (any address in its scope) gets the cached page of this version.
  const key = request.mode === 'navigate' ? './' : request;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
