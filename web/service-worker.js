// The page offline: this version's page and modules kept in a cache named
// for the version, the caches of other versions dropped once it is in use.
// Online, a visit gets the page as the server has it now, whose modules ask
// for their own version; offline, the page kept, with its own modules.
// Uses siteVersion and siteFiles, which the build puts before it.
'use strict';

const cacheName = `console-programs-${siteVersion}`;

self.addEventListener('install', (event) => {
  // All of it or nothing: a file that fails leaves the version before in place.
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names.filter((name) => name.startsWith('console-programs-') && name !== cacheName).map((name) => caches.delete(name)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  const kept = () => caches.open(cacheName);
  if (request.mode === 'navigate') {
    event.respondWith(
      fetch(request).catch(() =>
        kept()
          .then((cache) => cache.match('./'))
          .then((page) => page ?? Response.error()),
      ),
    );
    return;
  }
  event.respondWith(
    kept()
      .then((cache) => cache.match(request))
      .then((file) => file ?? fetch(request)),
  );
});
