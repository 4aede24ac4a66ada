// The game played in the page, against the native headless binary: the same script and seed give the
// same trace; a finger on a phone and a mouse on a desktop play the start -> map -> level 1 -> swap ->
// pause -> menu path through the page's fit, and the page's recording of it replays natively to the
// page's own trace.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
    DESKTOP, PHONE, firstDifference, fnv1a64, missingPrerequisite, openGame, repo, runNative, siteAndBrowser,
    traceText,
} from './harness.mjs';

const SEED = 7;
const PATH_SCRIPT = path.join(repo, 'tests/web/fixtures/start_to_menu.txt');

// The fixture's touches, one stroke per `at` group: [frames after the previous group, [[x, y], ...]].
function strokes(file) {
    const groups = [];
    let last = 0;
    for (const raw of fs.readFileSync(file, 'utf8').split('\n')) {
        let words = raw.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
        if (words[0] === 'at') {
            groups.push({ wait: Number(words[1]) - last, points: [] });
            last = Number(words[1]);
            words = words.slice(2);
        }
        if (['down', 'move', 'up'].includes(words[0])) {
            const point = [Number(words[1]), Number(words[2])];
            const pts = groups.at(-1).points;
            if (words[0] !== 'up' || pts.length === 0 || String(pts.at(-1)) !== String(point)) pts.push(point);
        }
    }
    return groups.filter((g) => g.points.length > 0);
}

const frameOf = (line) => JSON.parse(line).frame;

describe('the game in the page', { skip: missingPrerequisite() ?? false }, () => {
    const env = siteAndBrowser();

    test('a script run in the page gives the native trace of the same script and seed', async (t) => {
        const frames = 240;
        const game = await openGame(env.browser, env.site.url, {
            query: `seed=${SEED}&script=flow_start_to_menu.txt&trace&frames=${frames}`, viewport: PHONE,
        });
        t.after(() => game.close());
        await game.waitDone();
        const native = runNative(['--seed', String(SEED), '--frames', String(frames), '--trace', '-',
            '--script', path.join(repo, 'tests/fixtures/scripts/flow_start_to_menu.txt')]);
        assert.equal(native.status, 0, native.stderr);
        assert.ok(native.trace.some((l) => l.includes('"end_play"')), 'the native run reached the menu');
        const page = game.trace();
        assert.equal(fnv1a64(traceText(page)), fnv1a64(traceText(native.trace)),
            `traces part at ${firstDifference(page, native.trace)}`);
        assert.deepEqual(game.errors, []);
    });

    // A finger in a phone's viewport, the mouse in a desktop one: the same path either way.
    for (const [name, viewport] of [['a finger on a phone', PHONE], ['the mouse on a desktop', DESKTOP]]) {
        test(`${name} plays the path, and its recording replays natively to the page's trace`, async (t) => {
            const native = runNative(['--seed', String(SEED), '--trace', '-', '--script', PATH_SCRIPT]);
            assert.equal(native.status, 0, native.stderr);

            const game = await openGame(env.browser, env.site.url, { query: `seed=${SEED}&trace&record`, viewport });
            t.after(() => game.close());
            for (const { wait, points } of strokes(PATH_SCRIPT)) {
                await game.waitFrames(wait);
                await game.stroke(...points);
            }
            await game.waitLine('end_play');
            // The same screens in the same order as the native run of the same touches, and the swap
            // moved its pieces: its cells were found through the canvas's fit. (Frames and cascades
            // aside: a page's frames are as long as the browser makes them, so the swap meets the board
            // at another moment of its first cascade; the recording below holds those steps.)
            const marks = ['enterLevels', 'game_play', 'enterPuased', 'end_play', 'moveObjectNotify'];
            const shown = (trace) => trace.map((l) => JSON.parse(l).event).filter((e) => marks.includes(e));
            assert.deepEqual(shown(game.trace()), shown(native.trace));

            // The player's way to the recording: a visible link or button on the page.
            assert.ok(await game.page.$$eval('a, button', (all) => all.some((e) =>
                /download recording/i.test(e.textContent) && e.getClientRects().length > 0)), 'no download link');
            const recording = await game.page.evaluate(() => window.vantrel.recording());
            const steps = recording.split('\n').filter((l) => l.startsWith('step ')).length;
            const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-webrec-')), 'page.rec');
            fs.writeFileSync(file, recording);
            const replay = runNative(['--replay', file, '--trace', '-']);
            fs.rmSync(path.dirname(file), { recursive: true, force: true });
            assert.equal(replay.status, 0, replay.stderr);
            // Both before the recording's last frame: the page ran on while it was read, and its console
            // lines come a little after their frames.
            await game.waitFrames(5);
            const page = game.trace().filter((l) => frameOf(l) < steps);
            const replayed = replay.trace.filter((l) => frameOf(l) < steps);
            assert.ok(replayed.some((l) => l.includes('"end_play"')), 'the replay did not reach the menu');
            assert.equal(fnv1a64(traceText(page)), fnv1a64(traceText(replayed)),
                `traces part at ${firstDifference(page, replayed)}`);
            assert.deepEqual(game.errors, []);
        });
    }
});
