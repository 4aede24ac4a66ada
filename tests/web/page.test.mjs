// The page as a player's browser sees it: the first frame and its pixels against the native renderer's,
// the canvas's fit, saves that survive a reload, a hidden page, the back key, and a start offline.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import { PNG } from 'pngjs';

import { DESIGN, PHONE, missingPrerequisite, openGame, runNative, serve, siteAndBrowser } from './harness.mjs';

// The start screen's pixels, page against native. WebGL under swiftshader draws the same images as the
// native software renderer, but samples scaled textures at other sub-pixel positions and rounds its
// blending otherwise, so edges differ: the glyphs' outlines, the sprites' rims, the turning rays' edges.
// Measured (largest channel difference a pixel): mean 0.78 levels; 27 % of pixels differ at all, 0.74 %
// by more than 16, 0.21 % by more than 32, none by more than 111. Missing text (fonts refused) measured
// mean 4.5 and ~2.7 % beyond 32, so the tolerance below is twice what the renderers differ by and half
// of what a lost layer of the screen costs.
const START_FRAME = 30;
const TOLERANCE = { meanDiff: 1.5, farShare: 0.01, far: 32 };

function compare(a, b) {
    assert.deepEqual([a.width, a.height], [b.width, b.height], 'the two pictures differ in size');
    let sum = 0;
    let far = 0;
    let max = 0;
    const n = a.width * a.height;
    for (let i = 0; i < n * 4; i += 4) {
        let d = 0;
        for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(a.data[i + c] - b.data[i + c]));
        sum += d;
        max = Math.max(max, d);
        if (d > TOLERANCE.far) far++;
    }
    return { meanDiff: sum / n, farShare: far / n, max };
}

describe('the page', { skip: missingPrerequisite() ?? false }, () => {
    const env = siteAndBrowser();

    test("the first frame is drawn, and the start screen's pixels are the native renderer's", async (t) => {
        // 360 x 640 CSS pixels at a pixel ratio of 2: the canvas is the design's 720 x 1280 pixels.
        const viewport = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: false, isMobile: false };
        // A script run steps 1/60 s a frame, as the native one: this script's first command is at frame
        // 300, so its first frames are the start screen alone.
        const game = await openGame(env.browser, env.site.url, {
            query: `script=flow_lose_time.txt&frames=${START_FRAME}`, viewport, pictureAt: START_FRAME,
        });
        t.after(() => game.close());
        const first = await game.page.evaluate(() => window.vantrel.firstFrameMs);
        assert.ok(first > 0, 'no first drawn frame');
        const shot = PNG.sync.read(await game.picture());

        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-webshot-'));
        const file = path.join(dir, 'native.png');
        const native = runNative(['--frames', String(START_FRAME), '--screenshot', file]);
        assert.equal(native.status, 0, native.stderr);
        const expected = PNG.sync.read(fs.readFileSync(file));
        fs.rmSync(dir, { recursive: true, force: true });
        assert.deepEqual([expected.width, expected.height], [DESIGN.width, DESIGN.height]);

        const diff = compare(shot, expected);
        if (process.env.VANTREL_WEB_VERBOSE) console.log('start screen, page vs native:', diff);
        assert.ok(diff.meanDiff <= TOLERANCE.meanDiff && diff.farShare <= TOLERANCE.farShare,
            `page vs native: ${JSON.stringify(diff)}, tolerance ${JSON.stringify(TOLERANCE)}`);
        assert.deepEqual(game.errors, []);
    });

    test('the canvas is the largest 9:16 rectangle of the viewport, centred, sharp, refitted', async (t) => {
        const game = await openGame(env.browser, env.site.url, { viewport: PHONE });
        t.after(() => game.close());
        // viewport -> CSS box the canvas must fill
        const cases = [
            [PHONE, { width: 390, height: 390 * 16 / 9 }],
            [{ ...PHONE, width: 844, height: 390 }, { width: 390 * 9 / 16, height: 390 }],  // turned sideways
            [{ width: 1280, height: 800, deviceScaleFactor: 1.5 }, { width: 450, height: 800 }],
        ];
        for (const [viewport, want] of cases) {
            await game.page.setViewport(viewport);
            await game.waitFrames(3);
            const got = await game.page.$eval('#canvas', (c) => {
                const r = c.getBoundingClientRect();
                return { left: r.left, top: r.top, width: r.width, height: r.height, pw: c.width, ph: c.height };
            });
            const where = `${viewport.width} x ${viewport.height} @${viewport.deviceScaleFactor}: `
                + JSON.stringify(got);
            assert.ok(Math.abs(got.width - want.width) <= 1 && Math.abs(got.height - want.height) <= 1, where);
            assert.ok(Math.abs(got.left - (viewport.width - got.width) / 2) <= 1, `not centred: ${where}`);
            assert.ok(Math.abs(got.top - (viewport.height - got.height) / 2) <= 1, `not centred: ${where}`);
            assert.ok(Math.abs(got.pw - got.width * viewport.deviceScaleFactor) <= 2 &&
                Math.abs(got.ph - got.height * viewport.deviceScaleFactor) <= 2, `not at the pixel ratio: ${where}`);
        }
    });

    test("the player's saves survive a reload", async (t) => {
        // A fresh profile (the page's own context): the level's music starts; the pause dialog's music
        // box turns it off (a store write, synced to IndexedDB); after a reload the level starts silent.
        const game = await openGame(env.browser, env.site.url, { query: 'level=1&trace', viewport: PHONE });
        t.after(() => game.close());
        await game.waitLine((l) => l.includes('"audio":"play"'));
        await game.waitFrames(30);
        await game.tap(70, 1224);  // btn_paused
        await game.waitLine('enterPuased');
        await game.waitFrames(60);
        await game.tap(318, 412);  // box_music
        await game.waitLine((l) => l.includes('"audio":"pause"'));
        await game.waitFrames(5);
        await game.reload();
        await game.waitLine('game_play');
        await game.waitFrames(30);
        assert.ok(!game.trace().some((l) => l.includes('"audio":"play"')), 'the music setting was lost on reload');
        assert.deepEqual(game.errors, []);
    });

    test("a hidden page is the background: the level's clock and its music stop until it shows again", async (t) => {
        const game = await openGame(env.browser, env.site.url, { query: 'level=1&trace', viewport: PHONE });
        t.after(() => game.close());
        await game.tap(360, 640);  // the browser lets the music play after a touch
        await game.waitFrames(30);
        // Another tab of the same window in front: the game's tab is hidden, as when a player switches.
        const other = await game.page.browserContext().newPage();
        await other.bringToFront();
        await game.waitLine((l) => l.includes('"audio":"pause"'));
        const hidden = await game.frame();
        await new Promise((resolve) => setTimeout(resolve, 1500));
        assert.ok((await game.frame()) - hidden <= 1, 'the game ran on in a hidden page');
        await game.page.bringToFront();
        await game.waitLine((l) => l.includes('"audio":"resume"'));
        await game.waitFrames(10);
        await other.close();
    });

    // The back key: Escape on a desktop, the browser's back (a phone's back button or gesture).
    for (const [name, press] of [
        ['Escape', (page) => page.keyboard.press('Escape')],
        ["the browser's back", (page) => page.goBack()],
    ]) {
        test(`${name} in a level is the back key: the pause dialog`, async (t) => {
            const game = await openGame(env.browser, env.site.url, { query: 'level=1&trace', viewport: PHONE });
            t.after(() => game.close());
            await game.waitFrames(40);
            assert.ok(!game.events().includes('enterPuased'));
            await press(game.page);
            await game.waitLine('enterPuased');
            assert.equal(new URL(game.page.url()).origin, new URL(env.site.url).origin, 'back left the game');
        });
    }

    test('with the network cut after the first load, a reload still starts the game', async (t) => {
        const own = await serve();
        t.after(() => own.close());
        const game = await openGame(env.browser, own.url, { viewport: PHONE });
        t.after(() => game.close());
        // The service worker has taken the page and cached the site.
        await game.page.evaluate(() => navigator.serviceWorker.ready);
        await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
        await game.page.setOfflineMode(true);
        await own.close();
        await game.reload();
        await game.waitFrames(10);
        assert.deepEqual(game.errors, []);
    });
});
