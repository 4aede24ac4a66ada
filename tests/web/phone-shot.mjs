// The README's picture of the web build: level 1 in a phone's viewport (390 x 844 at a pixel ratio of
// 3, touch), the whole viewport as the phone's browser shows it, saved at half its pixels.
//   node tests/web/phone-shot.mjs [OUT]   (default docs/web-phone.png)
import path from 'node:path';

import { PHONE, launchBrowser, missingPrerequisite, openGame, repo, serve } from './harness.mjs';

const out = path.resolve(process.argv[2] || path.join(repo, 'docs/web-phone.png'));
const why = missingPrerequisite({ native: false });
if (why) {
    console.error(`phone-shot: ${why}`);
    process.exit(1);
}
const site = await serve();
const browser = await launchBrowser();
try {
    const game = await openGame(browser, site.url, { query: 'level=1&seed=3', viewport: PHONE });
    await game.waitFrames(150);  // the goal's banner has gone, the board is still
    await game.page.screenshot({
        path: out, clip: { x: 0, y: 0, width: PHONE.width, height: PHONE.height, scale: 0.5 },
    });
    console.log(`phone-shot: ${out}`);
} finally {
    await browser.close();
    await site.close();
}
