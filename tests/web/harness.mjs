// The browser tests' harness: the site served on a free localhost port, Debian's chromium driven by
// puppeteer-core, the page's trace lines read off its console, touches and clicks given in the game's
// design coordinates, and the native headless binary run for the same path.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = path.resolve(process.env.VANTREL_SITE || path.join(repo, 'build-web/site'));
export const nativeBinary = path.resolve(process.env.VANTREL_BINARY || path.join(repo, 'build/vantrel'));

export const DESIGN = { width: 720, height: 1280 };
export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1, hasTouch: false, isMobile: false };

function onPath(name) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        const file = path.join(dir, name);
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return file;
        } catch {
            // not in this folder
        }
    }
    return null;
}

// VANTREL_CHROMIUM, else chromium (or chromium-browser) on PATH: a player's browser may live anywhere.
export function findChromium() {
    if (process.env.VANTREL_CHROMIUM) return process.env.VANTREL_CHROMIUM;
    return onPath('chromium') || onPath('chromium-browser');
}

// Why the suite cannot run here, or null; web_test.sh turns a reason into one skip line (a failure in CI).
// The benchmark needs no native binary.
export function missingPrerequisite({ native = true } = {}) {
    if (!findChromium()) return 'no chromium (on PATH or VANTREL_CHROMIUM)';
    if (!fs.existsSync(path.join(siteDir, 'index.html'))) {
        return onPath('emcc')
            ? `no site in ${siteDir}: run scripts/web.sh first`
            : `no emscripten and no site in ${siteDir}`;
    }
    if (native && !fs.existsSync(nativeBinary)) return `no native binary ${nativeBinary}`;
    return null;
}

const TYPES = {
    '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
    '.svg': 'image/svg+xml', '.txt': 'text/plain', '.css': 'text/css',
};

// A static server of `dir` on 127.0.0.1 at a free port; every answer says no-store, so that a load
// measures the site and not the browser's HTTP cache (the service worker keeps its own).
export async function serve(dir = siteDir) {
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://localhost');
        let file = path.join(dir, decodeURIComponent(url.pathname));
        if (!file.startsWith(dir)) {
            res.writeHead(403).end();
            return;
        }
        if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
        fs.readFile(file, (err, body) => {
            if (err) {
                res.writeHead(404).end();
                return;
            }
            res.writeHead(200, {
                'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-store',
            });
            res.end(body);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const url = `http://localhost:${server.address().port}/`;
    // Closing ends the browser's kept-alive connections too: the site is gone at once.
    const close = () => new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
    });
    return { url, close };
}

// Chromium headless with software GL, none of its own network traffic (this machine's network is
// closed), and a fresh profile; --no-sandbox only as root, where chromium will not start without it.
export async function launchBrowser() {
    const { default: puppeteer } = await import('puppeteer-core');
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-chromium-'));
    const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
        '--autoplay-policy=user-gesture-required'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(userDataDir, { recursive: true, force: true });
    };
    return browser;
}

// The site served and a browser, started before a suite's tests and closed after them: `env.site` and
// `env.browser` once the suite runs.
export function siteAndBrowser() {
    const env = {};
    before(async () => {
        env.site = await serve();
        env.browser = await launchBrowser();
    });
    after(async () => {
        await env.browser?.close();
        await env.site?.close();
    });
    return env;
}

// A page of the game in a browser context of its own (its own IndexedDB, service worker and cache, as a
// fresh profile has), unless one is given: its console lines collected as they come (trace lines are
// those starting with "{"), and helpers to wait on its frames and events and to touch it in design
// coordinates.
export async function openGame(browser, base, { query = '', viewport = PHONE, context, pictureAt } = {}) {
    const own = context ? null : await browser.createBrowserContext();
    const page = await (context || own).newPage();
    await page.setViewport(viewport);
    if (pictureAt !== undefined) await page.evaluateOnNewDocument(keepPicture, pictureAt);
    const game = new Game(page, viewport, own);
    page.on('console', (msg) => game.lines.push(msg.text()));
    page.on('pageerror', (err) => game.errors.push(String(err)));
    await game.load(base + (query ? `?${query}` : ''));
    return game;
}

// Runs in the page before its own scripts: the canvas's pixels as drawn in frame `at`, kept as a PNG data
// URL in window.vantrelPicture. They are read in the frame's own task, right after its draw, while the
// WebGL drawing buffer still holds them (a run that ends clears its canvas).
function keepPicture(at) {
    let module;
    Object.defineProperty(window, 'Module', {
        configurable: true,
        get: () => module,
        set(m) {
            module = m;
            const frame = m.vantrelFrame;
            m.vantrelFrame = function (n, ...rest) {
                const r = frame.call(this, n, ...rest);
                if (n === at) window.vantrelPicture = document.getElementById('canvas').toDataURL('image/png');
                return r;
            };
        },
    });
}

export class Game {
    constructor(page, viewport, context) {
        this.page = page;
        this.viewport = viewport;
        this.context = context;
        this.lines = [];
        this.errors = [];
    }

    async load(url) {
        this.lines.length = 0;
        await this.page.goto(url, { waitUntil: 'load' });
        await this.page.waitForFunction(() => window.vantrel && window.vantrel.ready, { timeout: 30000 });
    }

    async reload() {
        this.lines.length = 0;
        await this.page.reload({ waitUntil: 'load' });
        await this.page.waitForFunction(() => window.vantrel && window.vantrel.ready, { timeout: 30000 });
    }

    async close() {
        await (this.context ? this.context.close() : this.page.close());
    }

    trace() {
        return this.lines.filter((l) => l.startsWith('{') && !l.startsWith('{"done"'));
    }

    events() {
        return this.trace().map((l) => JSON.parse(l)).filter((e) => e.event).map((e) => e.event);
    }

    // The PNG bytes of the frame given as openGame's pictureAt, once it has been drawn.
    async picture() {
        const kept = await this.page.waitForFunction(() => window.vantrelPicture, { timeout: 60000 });
        const url = await kept.jsonValue();
        return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
    }

    frame() {
        return this.page.evaluate(() => window.vantrel.frame);
    }

    // Waits until the console has a line for which `test` holds (a string: a trace event's name).
    async waitLine(test, timeout = 30000) {
        const match = typeof test === 'string'
            ? (l) => l.startsWith('{') && JSON.parse(l).event === test
            : test;
        const end = Date.now() + timeout;
        for (;;) {
            const line = this.lines.find(match);
            if (line) return line;
            if (Date.now() > end) {
                const last = this.lines.slice(-10).join('\n');
                throw new Error(`no console line for ${test} within ${timeout} ms; the last lines:\n${last}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    }

    // The run of `?frames=N` has ended.
    waitDone(timeout = 60000) {
        return this.waitLine((l) => l.startsWith('{"done":true'), timeout);
    }

    async waitFrames(n) {
        const start = await this.frame();
        await this.page.waitForFunction((f) => window.vantrel.frame >= f, { timeout: 30000, polling: 10 }, start + n);
    }

    // Design coordinates (720 x 1280, origin at the bottom left) to the page's CSS pixels through the
    // canvas's box, as the player's finger meets them.
    async toPage(x, y) {
        const r = await this.page.$eval('#canvas', (c) => {
            const b = c.getBoundingClientRect();
            return { left: b.left, top: b.top, width: b.width, height: b.height };
        });
        return { x: r.left + (x / DESIGN.width) * r.width, y: r.top + (1 - y / DESIGN.height) * r.height };
    }

    // One finger (a touch viewport) or the left mouse button (a desktop one) from the first point along
    // the others; each point is held for a frame or two, as a finger would be.
    async stroke(...points) {
        const at = [];
        for (const [x, y] of points) at.push(await this.toPage(x, y));
        const touch = this.viewport.hasTouch;
        const ts = this.page.touchscreen;
        const mouse = this.page.mouse;
        if (touch) await ts.touchStart(at[0].x, at[0].y);
        else {
            await mouse.move(at[0].x, at[0].y);
            await mouse.down();
        }
        await this.waitFrames(2);
        for (const p of at.slice(1)) {
            if (touch) await ts.touchMove(p.x, p.y);
            else await mouse.move(p.x, p.y, { steps: 4 });
            await this.waitFrames(2);
        }
        if (touch) await ts.touchEnd();
        else await mouse.up();
    }

    tap(x, y) {
        return this.stroke([x, y]);
    }
}

// FNV-1a 64 of a text's UTF-8 bytes, as 16 hex digits (the hash the native tests keep of a trace).
export function fnv1a64(text) {
    let h = 0xcbf29ce484222325n;
    for (const b of Buffer.from(text, 'utf8')) {
        h ^= BigInt(b);
        h = (h * 0x100000001b3n) & 0xffffffffffffffffn;
    }
    return h.toString(16).padStart(16, '0');
}

// The trace as one text: its lines, each ended by a newline (as `--trace -` writes them).
export const traceText = (lines) => lines.map((l) => `${l}\n`).join('');

// The native headless binary with a fresh data folder of its own; `--trace -` lines on stdout.
export function runNative(args) {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-native-'));
    try {
        const r = spawnSync(nativeBinary, ['--headless', '--data-dir', dataDir, ...args], {
            encoding: 'utf8', maxBuffer: 64 << 20, timeout: 120000,
        });
        if (r.error) throw r.error;
        const trace = r.stdout.split('\n').filter((l) => l.startsWith('{'));
        return { status: r.status, stdout: r.stdout, stderr: r.stderr, trace };
    } finally {
        fs.rmSync(dataDir, { recursive: true, force: true });
    }
}

// Where two traces first part, for a failure's message.
export function firstDifference(a, b) {
    const n = Math.max(a.length, b.length);
    for (let i = 0; i < n; i++) {
        if (a[i] !== b[i]) return `line ${i + 1}:\n  page:   ${a[i] ?? '(none)'}\n  native: ${b[i] ?? '(none)'}`;
    }
    return 'none';
}
