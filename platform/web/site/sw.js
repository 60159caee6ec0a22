// Keeps this build's files of the site for use offline: the page works
// from the cache first, so a reload without a connection still starts the
// program. A new build has another version, so its worker replaces the
// old cache when it takes over. It takes over once no tab runs the old
// build: a page keeps getting its script, module and files from the build
// that served it, never half from one build and half from the next.
// tools/build-web.sh fills in the version and the file list.
'use strict';

const VERSION = 'development';
const FILES = ['./'];
// Copies of the site in different folders of one host keep their own.
const CACHE_PREFIX = 'valm:' + self.registration.scope + ':';
const CACHE = CACHE_PREFIX + VERSION;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which could hold files of the old build.
  const fresh = FILES.map((file) => new Request(file, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(request)));
});
