// The site's service worker: every file of the build in one cache named after the build (VERSION and
// FILES are written above this by scripts/web.sh), so that the game starts offline after its first load
// and a new build replaces the old one whole.
self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(
        caches.keys()
            .then((names) => Promise.all(names.filter((n) => n !== VERSION).map((n) => caches.delete(n))))
            .then(() => self.clients.claim()));
});

// The cache first (the page's query, ?seed=1 and the like, is not part of a file's name); the network
// for what the build does not have.
self.addEventListener("fetch", (event) => {
    if (event.request.method !== "GET") return;
    event.respondWith(
        caches.open(VERSION)
            .then((cache) => cache.match(event.request, {ignoreSearch: true}))
            .then((hit) => hit || fetch(event.request)));
});
