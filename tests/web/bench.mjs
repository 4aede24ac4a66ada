// The web build's budgets, measured on the site in headless chromium (software GL):
//   node tests/web/bench.mjs [--loads N] [--frames N] [--check]
// the download (vantrel.wasm, the whole site, gzipped), page load to the first drawn frame (local server,
// no HTTP cache, no service worker: a first visit), a frame of level 1 with its HUD (step and draw,
// median and p95 of the page's last 600 frames; the page's clock has a 0.1 ms grain), the spacing of
// its animation frames, and the WebAssembly heap's peak. --check exits 1 when a
// figure is over its budget. Runs where chromium and the site are; says why and exits 0 elsewhere.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { PHONE, launchBrowser, missingPrerequisite, serve, siteDir } from './harness.mjs';

const MB = 1024 * 1024;
const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? Number(args[i + 1]) : fallback;
};
const loads = option('--loads', 5);
const frames = option('--frames', 900);

const why = missingPrerequisite({ native: false });
if (why) {
    console.log(`web bench skipped: ${why}`);
    process.exit(0);
}

function files(dir) {
    return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
        const p = path.join(dir, e.name);
        return e.isDirectory() ? files(p) : [p];
    });
}

const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const p95 = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * 0.95))] : NaN;
};

const rows = [];
const row = (name, value, unit, budget) => rows.push({ name, value, unit, budget });

const all = files(siteDir);
row('vantrel.wasm', fs.statSync(path.join(siteDir, 'vantrel.wasm')).size / MB, 'MB', 3);
row('site', all.reduce((n, f) => n + fs.statSync(f).size, 0) / MB, 'MB', 8);
row('site gzipped', all.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length, 0) / MB,
    'MB', 5);

const site = await serve();
const browser = await launchBrowser();
try {
    // Each load in a context of its own: no service worker yet, and the HTTP cache off.
    const firsts = [];
    for (let i = 0; i < loads; i++) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport(PHONE);
        await page.setCacheEnabled(false);
        await page.goto(site.url, { waitUntil: 'load' });
        await page.waitForFunction(() => window.vantrel && window.vantrel.ready, { timeout: 30000 });
        firsts.push(await page.evaluate(() => window.vantrel.firstFrameMs));
        await context.close();
    }
    row(`load to first frame (median of ${loads})`, median(firsts), 'ms', 1500);

    // Level 1 in a phone's viewport at its pixel ratio of 3 (the budgets), then at 1: the rasterising
    // swiftshader does grows with the pixels, which a phone's GPU would do instead.
    for (const [label, viewport] of [['', PHONE], [' @1x', { ...PHONE, deviceScaleFactor: 1 }]]) {
        const page = await browser.newPage();
        await page.setViewport(viewport);
        await page.goto(`${site.url}?level=1`, { waitUntil: 'load' });
        await page.waitForFunction((n) => window.vantrel && window.vantrel.frame >= n,
            { timeout: 300000, polling: 100 }, frames);
        const v = await page.evaluate(() => ({
            step: [...window.vantrel.stepMs], draw: [...window.vantrel.drawMs], heapPeak: window.vantrel.heapPeak,
        }));
        const budget = (b) => (label ? null : b);
        row(`level 1${label} step, median of ${v.step.length} frames`, median(v.step), 'ms', budget(1));
        row(`level 1${label} step, p95`, p95(v.step), 'ms', null);
        row(`level 1${label} draw, median of ${v.draw.length} frames`, median(v.draw), 'ms', budget(8));
        row(`level 1${label} draw, p95`, p95(v.draw), 'ms', null);
        row(`WebAssembly heap peak${label}`, v.heapPeak / MB, 'MB', budget(64));
        // The draw above is the time to hand the frame to WebGL; swiftshader rasterises it later, when the
        // browser composites. The animation frames' spacing shows whether the whole frame keeps up.
        const gaps = await page.evaluate(() => new Promise((resolve) => {
            const times = [];
            const tick = (t) => {
                times.push(t);
                if (times.length <= 300) requestAnimationFrame(tick);
                else resolve(times.slice(1).map((x, i) => x - times[i]));
            };
            requestAnimationFrame(tick);
        }));
        row(`level 1${label} frame interval, median`, median(gaps), 'ms', null);
        row(`level 1${label} frame interval, p95`, p95(gaps), 'ms', null);
        await page.close();
    }
} finally {
    await browser.close();
    await site.close();
}

let over = 0;
for (const r of rows) {
    const budget = r.budget == null ? '' : `  (budget ${r.budget} ${r.unit})`;
    const flag = r.budget != null && !(r.value <= r.budget) ? '  OVER' : '';
    over += flag ? 1 : 0;
    const value = r.value.toFixed(r.unit === 'MB' ? 2 : 3).padStart(9);
    console.log(`${r.name.padEnd(40)} ${value} ${r.unit}${budget}${flag}`);
}
if (args.includes('--check') && over) process.exit(1);
