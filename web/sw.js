// The site's worker: the whole game is kept under one cache per version and served from it
// first, so a second visit and one without a network load nothing. A new version is fetched
// while the old one runs and waits; the page takes it at its next start (index.html).
"use strict";

// Filled in by scripts/web.sh: the build's version and the files it consists of.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const PREFIX = "vexalon-";
const CACHE = PREFIX + VERSION;

self.addEventListener("install", function (event) {
  // The game's files carry their version in their addresses, so a copy the page has just
  // loaded into the HTTP cache serves here as well; the rest is revalidated.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith(PREFIX) && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener("message", function (event) {
  if (event.data === "vexalon-take-version") self.skipWaiting();
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // Every page address (with ?seed=N or without a file name) is the one page.
    const navigation = request.mode === "navigate";
    const key = navigation ? new URL("index.html", self.registration.scope).href : request;
    return cache.match(key, { ignoreSearch: navigation }).then(function (kept) {
      return kept || fetch(request);
    });
  }));
});
