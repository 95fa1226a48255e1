// The folder-handle mode in Chromium, through the origin-private file system,
// which gives the same FileSystemDirectoryHandle as the folder picker (which
// a test cannot answer): saves written in place, equal to the native build's,
// the titles and the account naming the folder, and a file changed on the
// disk after it was opened refused as the native program refuses it.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { menuText, openBrowser, press, type, waitForText } from './browsers.mjs';
import { editInEveryEditor } from './every_editor.mjs';

const demo = process.env.SAVEDIT_DEMO_SAVES;
const nativeSave = process.env.SAVEDIT_NATIVE_SAVE;
const names = ['CAMPAIGN.SAV', 'DAMAGED.SAV', 'SKIRMISH.SAV'];

// A fresh GAME/SAVEGAME with the demo saves in the page's private file
// system, opened as the picked folder would be.
async function openGameFolder(page) {
  const files = names.map((name) => [name, readFileSync(join(demo, name)).toString('base64')]);
  await page.evaluate(async (files) => {
    const root = await navigator.storage.getDirectory();
    await root.removeEntry('GAME', { recursive: true }).catch(() => {});
    const saveGame = await (await root.getDirectoryHandle('GAME', { create: true }))
      .getDirectoryHandle('SAVEGAME', { create: true });
    for (const [name, base64] of files) {
      const stream = await (await saveGame.getFileHandle(name, { create: true })).createWritable();
      await stream.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      await stream.close();
    }
    await window.savedit.openFolder(await root.getDirectoryHandle('GAME'));
  }, files);
  await waitForText(page, 'Press <Enter> to select or <ESC> to exit.');
}

async function savedBytes(page, name) {
  const base64 = await page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory();
    const folder = await (await root.getDirectoryHandle('GAME')).getDirectoryHandle('SAVEGAME');
    const bytes = new Uint8Array(await (await (await folder.getFileHandle(name)).getFile()).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }, name);
  return Buffer.from(base64, 'base64');
}

describe('the page in chromium, the folder through its handle', () => {
  let browser;
  before(async () => { browser = await openBrowser('chromium'); });
  after(async () => {
    assert.deepEqual(browser.foreignRequests(), [], 'requests outside the page\'s origin');
    await browser.close();
  });

  test('a save in every editor goes into the file in place, as the native one', async () => {
    const page = await browser.newPage();
    await openGameFolder(page);
    await press(page, 'Enter');
    await waitForText(page, 'Editing GAME/SAVEGAME/CAMPAIGN.SAV');
    await editInEveryEditor(page);
    assert.ok((await savedBytes(page, 'CAMPAIGN.SAV')).equals(readFileSync(nativeSave)),
      'the folder holds other bytes than savedit wrote');
    assert.equal(await page.$$eval('#downloads a', (links) => links.length), 0);
    await type(page, 'q');
    await page.waitForFunction(() => !document.querySelector('#start-again').disabled);
    assert.match(await page.$eval('#account', (view) => view.textContent),
      /^savedit: \d+ bytes written to GAME\/SAVEGAME\/CAMPAIGN\.SAV\n$/);
    await page.close();
  });

  test('a file changed on the disk after it was opened is not written', async () => {
    const page = await browser.newPage();
    await openGameFolder(page);
    await press(page, 'Enter');
    await waitForText(page, menuText);
    await press(page, 'ArrowDown', 'ArrowDown', 'Enter');
    await waitForText(page, 'Use up or down arrows to select field.');
    await type(page, '1234');
    await waitForText(page, '1234');
    // Another program writes one byte of the file.
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const folder = await (await root.getDirectoryHandle('GAME')).getDirectoryHandle('SAVEGAME');
      const stream = await (await folder.getFileHandle('CAMPAIGN.SAV')).createWritable({ keepExistingData: true });
      await stream.write({ type: 'write', position: 10, data: new Uint8Array([0x5a]) });
      await stream.close();
    });
    const changed = await savedBytes(page, 'CAMPAIGN.SAV');
    await press(page, 'Enter');
    await waitForText(page, 'Do you want to save changes? (Y/N)');
    await type(page, 'Y');
    await waitForText(page, 'Nothing was saved: the file was changed by another program');
    assert.ok((await savedBytes(page, 'CAMPAIGN.SAV')).equals(changed), 'the file was written');
    await page.close();
  });
});
