// The browser edition's figures, in headless Chromium: the sizes of the site
// gzipped, the time from navigation to the first screen, from a key's event
// to its cells in the page, the wake-ups and processor time while idle at the
// menu, and a map save through a folder handle (the origin-private file
// system's). Medians over runs; run by make bench-web.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { menuText, openBrowser, openFiles, press, type, waitForText } from '../tests/web/browsers.mjs';

const site = process.env.SAVEDIT_SITE;
const runs = Number(process.env.SAVEDIT_BENCH_RUNS || 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KiB';
const gzipped = (name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length;

const scratch = mkdtempSync(join(tmpdir(), 'savedit-bench-'));
execFileSync(process.env.SAVEDIT_DEMO, [scratch]);
const save = join(scratch, 'SAVEGAME', 'CAMPAIGN.SAV');

const siteFiles = readdirSync(site).filter((name) => !name.startsWith('savedit-font'));
console.log(`wasm gzipped: ${kb(gzipped('savedit.wasm'))}`);
console.log(`site gzipped beside the font: ${kb(siteFiles.reduce((sum, name) => sum + gzipped(name), 0))}`);
console.log(`font: ${kb(readFileSync(join(site, 'savedit-font.woff2')).length)}`);

const browser = await openBrowser('chromium');
try {
  const toReady = [];
  const toScreen = [];
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await openFiles(page, [save]);
    await waitForText(page, 'Press <Enter> to select');
    const stats = await page.evaluate(() => window.savedit.stats);
    toReady.push(stats.ready);
    toScreen.push(stats.firstScreen - stats.started);
    await page.close();
  }
  console.log(`navigation to the page ready: ${median(toReady).toFixed(1)} ms; files to the first ` +
    `screen: ${median(toScreen).toFixed(1)} ms; together ${(median(toReady) + median(toScreen)).toFixed(1)} ms`);

  const page = await browser.newPage();
  await openFiles(page, [save]);
  await waitForText(page, 'Press <Enter> to select');
  await press(page, 'Enter');
  await waitForText(page, menuText);
  await page.evaluate(() => { window.savedit.stats.keyToScreen.length = 0; });
  for (let i = 0; i < 40; ++i) {
    await press(page, i % 2 ? 'ArrowUp' : 'ArrowDown');
    await page.waitForFunction((n) => window.savedit.stats.keyToScreen.length >= n, {}, i + 1);
  }
  const keys = await page.evaluate(() => window.savedit.stats.keyToScreen);
  console.log(`key event to its cells in the page: median ${median(keys).toFixed(2)} ms, ` +
    `longest ${Math.max(...keys).toFixed(2)} ms over ${keys.length} keys`);

  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => (await session.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const waitsBefore = await page.evaluate(() => window.savedit.stats.waits);
  const busyBefore = await busy();
  const seconds = 10;
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const waits = (await page.evaluate(() => window.savedit.stats.waits)) - waitsBefore;
  const share = ((await busy()) - busyBefore) / seconds * 100;
  console.log(`idle at the menu: ${(waits / seconds).toFixed(2)} wake-ups a second, ` +
    `${share.toFixed(2)}% of a core (the page's main thread)`);
  await page.close();

  const mapSaves = [];
  for (let i = 0; i < runs; ++i) {
    const folderPage = await browser.newPage();
    const base64 = readFileSync(save).toString('base64');
    await folderPage.evaluate(async (base64) => {
      const root = await navigator.storage.getDirectory();
      await root.removeEntry('BENCH', { recursive: true }).catch(() => {});
      const saveGame = await (await root.getDirectoryHandle('BENCH', { create: true }))
        .getDirectoryHandle('SAVEGAME', { create: true });
      const stream = await (await saveGame.getFileHandle('CAMPAIGN.SAV', { create: true })).createWritable();
      await stream.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await stream.close();
      await window.savedit.openFolder(await root.getDirectoryHandle('BENCH'));
    }, base64);
    await waitForText(folderPage, 'Press <Enter> to select');
    await press(folderPage, 'Enter');
    await waitForText(folderPage, menuText);
    await press(folderPage, 'Enter');
    await waitForText(folderPage, 'Do you want to make the map visible? (Y/N)');
    // Timed inside the page, from the Y's event to the screen that says the
    // map was saved, and read after the save.
    await folderPage.evaluate(() => {
      const screen = document.querySelector('#screen');
      const watch = new MutationObserver(() => {
        if (!screen.textContent.includes('Map is now visible.')) return;
        window.mapShownAt = performance.now();
        watch.disconnect();
      });
      watch.observe(screen, { childList: true, characterData: true, subtree: true });
    });
    await type(folderPage, 'y');
    await folderPage.waitForFunction(() => window.mapShownAt !== undefined);
    mapSaves.push(await folderPage.evaluate(() => window.mapShownAt - window.savedit.stats.lastKey));
    await folderPage.close();
  }
  console.log(`map save through a folder handle (the Y's event to "Map is now visible.", in the page): median ` +
    `${median(mapSaves).toFixed(1)} ms over ${mapSaves.length}`);
  if (browser.foreignRequests().length > 0) throw new Error('requests outside the page\'s origin');
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
