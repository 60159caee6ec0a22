// Keeps this build's files of the site for use offline: the page works
// from the cache first, so a reload without a connection still starts the
// program. A new build has another version and takes over at once; the
// program's files are named with their build ("valm.js?build=..."), and
// the build before keeps its cache until the next one comes, so that a
// page it served and that is still loading gets that build's files, never
// half of one build and half of the next. tools/build-web.sh fills in the
// version and the file list.
'use strict';

const VERSION = 'development';
const FILES = ['./'];
// Copies of the site in different folders of one host keep their own.
const CACHE_PREFIX = 'valm:' + self.registration.scope + ':';
const CACHE = CACHE_PREFIX + VERSION;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which could hold files of the old build.
  const fresh = FILES.map((file) => new Request(file, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  // The caches are listed oldest first: all but this build's and the one
  // before it go.
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE)
      .slice(0, -1)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // A file named with its build comes from that build's cache, whichever
  // worker runs, or else from the network; any other from this build's.
  const cached = url.searchParams.has('build')
    ? caches.match(request)
    : caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }));
  event.respondWith(cached.then((response) => response || fetch(request)));
});
