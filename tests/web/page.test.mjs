// The page in both browsers with the files held in memory: the contract of
// the screen, a save in every editor equal to the native build's and offered
// as a download, the account and "Start again", and the keys wherever the
// focus is, without scrolling the page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  downloadedBytes, menuText, openBrowser, openFiles, press, screenText, type, waitForText,
  waitHighlighted,
} from './browsers.mjs';
import { editInEveryEditor } from './every_editor.mjs';

const demo = process.env.SAVEDIT_DEMO_SAVES;
const nativeSave = process.env.SAVEDIT_NATIVE_SAVE;
const saves = ['CAMPAIGN.SAV', 'DAMAGED.SAV', 'SKIRMISH.SAV'].map((name) => join(demo, name));
const chooserText = 'Press <Enter> to select or <ESC> to exit.';

for (const kind of ['chromium', 'firefox']) {
  describe(`the page in ${kind}, files in memory`, () => {
    let browser;
    before(async () => { browser = await openBrowser(kind); });
    after(async () => {
      assert.deepEqual(browser.foreignRequests(), [], 'requests outside the page\'s origin');
      await browser.close();
    });

    test('the screen is 25 rows of 80 cells, each with one colour pair', async () => {
      const page = await browser.newPage();
      await openFiles(page, saves);
      await waitForText(page, chooserText);
      const shape = await page.$eval('#screen', (screen) => [...screen.children].map((row) =>
        row.className === 'row' && [...row.children].every((cell) =>
          cell.classList.length === 2 && /^f\d+$/.test(cell.classList[0]) &&
          /^b\d+$/.test(cell.classList[1]) && cell.textContent.length === 1) && row.children.length));
      assert.deepEqual(shape, Array(25).fill(80));
      const rows = (await screenText(page)).split('\n');
      assert.equal(rows[22], 'Press <Enter> to select or <ESC> to exit.'.padEnd(80));
      assert.match(rows[1], /^║ {3}CAMPAIGN\.SAV {3}/);
      await waitHighlighted(page, 'CAMPAIGN.SAV');
      assert.equal(await page.$eval('#open-folder', (button) => !button.hidden),
        kind === 'chromium', '#open-folder shows where the browser has the API');
      for (const [width, height] of [[900, 500], [1280, 800], [700, 900]]) {
        await page.setViewport({ width, height });
        await page.waitForFunction(() => {
          const box = document.querySelector('#screen').getBoundingClientRect();
          return window.scrollY === 0 && box.bottom <= window.innerHeight && box.right <= window.innerWidth &&
            box.height > window.innerHeight / 2 - 100;
        }, { timeout: 2000 }).catch(() => assert.fail(`the whole screen shows in a ${width}x${height} window`));
      }
      await page.close();
    });

    test('a save in every editor writes the native bytes, offered as a download', async () => {
      const page = await browser.newPage();
      await openFiles(page, saves);
      await waitForText(page, chooserText);
      await press(page, 'Enter');
      await waitForText(page, 'Editing SAVEGAME/CAMPAIGN.SAV');
      assert.equal(await page.$$eval('#downloads a', (links) => links.length), 0);
      await editInEveryEditor(page);
      const links = await page.$$eval('#downloads a', (links) => links.map((link) =>
        [link.getAttribute('download'), link.href.startsWith('blob:')]));
      assert.deepEqual(links, [['CAMPAIGN.SAV', true]]);
      const saved = await downloadedBytes(page, 'CAMPAIGN.SAV');
      assert.ok(saved.equals(readFileSync(nativeSave)), 'the page saved other bytes than savedit');
      assert.ok(!saved.equals(readFileSync(saves[0])), 'nothing was saved');

      // The end: the account names the file as the titles did; Start again
      // opens the same files as they now are.
      assert.equal(await page.$eval('#start-again', (button) => button.hidden), true);
      await type(page, 'q');
      await page.waitForFunction(() => !document.querySelector('#start-again').disabled);
      const account = await page.$eval('#account', (view) => view.textContent);
      assert.match(account, /^savedit: \d+ bytes written to SAVEGAME\/CAMPAIGN\.SAV\n$/);
      assert.match(await page.$eval('#status', (line) => line.textContent),
        /^savedit has ended: \d+ bytes written to SAVEGAME\/CAMPAIGN\.SAV\.$/);
      await page.click('#start-again');
      await waitForText(page, chooserText);
      assert.equal(await page.$eval('#start-again', (button) => button.hidden), true);
      assert.equal(await page.$eval('#account', (view) => view.textContent), '');
      await press(page, 'Enter');
      await waitForText(page, menuText);
      await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
      await waitForText(page, 'Use up or down arrows to select field.');
      await waitForText(page, '4321');
      await page.close();
    });

    test('keys reach the program wherever the focus is, and never scroll the page', async () => {
      const page = await browser.newPage();
      await page.setViewport({ width: 500, height: 300 });
      await openFiles(page, saves);
      await waitForText(page, chooserText);
      // Focus alone may scroll the control into view; no key scrolls further.
      await page.focus('#open-files');
      const scrolled = await page.evaluate(() => window.scrollY);
      const dialog = kind === 'chromium'
        ? page.waitForFileChooser({ timeout: 1000 }).then(() => true, () => false) : false;
      await press(page, 'ArrowDown', 'PageDown', 'Space', 'End');
      await waitHighlighted(page, 'DAMAGED.SAV');
      await press(page, 'Space');
      assert.equal(await dialog, false, 'a key on the file input opened the file dialog');
      assert.equal(await page.evaluate(() => window.scrollY), scrolled);
      // A save that fails the check, and Enter again, back to the chooser.
      await press(page, 'Enter');
      await waitForText(page, 'File does not have correct structure.');
      await press(page, 'Enter');
      await waitForText(page, chooserText);
      await press(page, 'ArrowUp', 'Enter');
      await waitForText(page, menuText);
      // ESC leaves an editor without saving: nothing is offered.
      await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
      await waitForText(page, 'Use up or down arrows to select field.');
      await type(page, '55');
      await press(page, 'Escape');
      await waitForText(page, menuText);
      assert.equal(await page.$$eval('#downloads a', (links) => links.length), 0);
      assert.equal(await page.evaluate(() => window.scrollY), scrolled);
      // ESC in the chooser quits, after "Edit New File" brought it back.
      await press(page, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter');
      await waitForText(page, chooserText);
      await press(page, 'Escape');
      await page.waitForFunction(() => !document.querySelector('#start-again').disabled);
      assert.equal(await page.$eval('#account', (view) => view.textContent), '');
      await page.close();
    });
  });
}
