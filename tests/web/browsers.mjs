// The page under test in Debian's headless Chromium and Firefox, the site
// served on 127.0.0.1, and the helpers that read the page's contract:
// #screen's 25 rows of 80 cells, the controls, #downloads and #account.
// Every request the page makes is logged, so a test can tell that nothing
// went outside the page's own origin.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from '../../tools/serve_site.mjs';

export const site = process.env.SAVEDIT_SITE;
export const chromiumPath = process.env.SAVEDIT_CHROMIUM || '/usr/bin/chromium';
export const firefoxPath = process.env.SAVEDIT_FIREFOX || '/usr/bin/firefox-esr';
const timeout = Number(process.env.SAVEDIT_WEB_TIMEOUT || 15000);

// One browser and one server for a test file; a fresh profile each time.
export async function openBrowser(kind) {
  if (!site) throw new Error('SAVEDIT_SITE must name the built site folder');
  const server = await serveSite(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = mkdtempSync(join(tmpdir(), 'savedit-web-'));
  let browser;
  if (kind === 'chromium') {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({ executablePath: chromiumPath, browser: 'chrome', args,
      headless: true });
  } else {
    browser = await puppeteer.launch({ executablePath: firefoxPath, browser: 'firefox',
      headless: true, userDataDir: profile,
      extraPrefsFirefox: { 'browser.download.dir': profile, 'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true, 'network.captive-portal-service.enabled': false } });
  }
  const requests = [];
  return {
    kind, origin, requests, browser,
    async newPage() {
      const page = await browser.newPage();
      page.setDefaultTimeout(timeout);
      page.on('request', (request) => requests.push(request.url()));
      await page.setViewport({ width: 900, height: 500 });
      await page.goto(origin + '/', { waitUntil: 'load' });
      await page.waitForFunction(() => !document.querySelector('#open-files').disabled);
      return page;
    },
    // The page's own origin, blob: links of its downloads, data: (which
    // fetch nothing), and nothing else.
    foreignRequests() {
      return requests.filter((url) => !url.startsWith(origin + '/') &&
        !url.startsWith('blob:' + origin) && !url.startsWith('data:'));
    },
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export const menuText = 'Use up or down arrow to make selection and press <enter>.';

export function screenText(page) {
  return page.$eval('#screen', (screen) => [...screen.querySelectorAll('.row')]
    .map((row) => row.textContent).join('\n'));
}

export async function waitForText(page, text) {
  try {
    await page.waitForFunction((wanted) => document.querySelector('#screen').textContent
      .includes(wanted), {}, text);
  } catch (failure) {
    throw new Error(`"${text}" never showed; the screen:\n${await screenText(page)}`);
  }
}

export async function waitGone(page, text) {
  await page.waitForFunction((wanted) => !document.querySelector('#screen').textContent
    .includes(wanted), {}, text);
}

// Until the text shows in the highlight's colours (11 on 0), as a run of cells.
export async function waitHighlighted(page, text) {
  try {
    await page.waitForFunction((wanted) => [...document.querySelectorAll('#screen .row')]
      .some((row) => [...row.children].map((cell) => cell.classList.contains('f11') ? cell.textContent : '\n')
        .join('').includes(wanted)), {}, text);
  } catch (failure) {
    throw new Error(`"${text}" never showed highlighted; the screen:\n${await screenText(page)}`);
  }
}

// Keys by puppeteer's names, or a text typed key by key. Firefox's WebDriver
// BiDi knows no key named Space; ' ' is Space in both.
export async function press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key === 'Space' ? ' ' : key);
}
export async function type(page, text) {
  await page.keyboard.type(text);
}

// The files for the in-memory mode, through the page's file input.
export async function openFiles(page, paths) {
  const input = await page.$('#open-files');
  await input.uploadFile(...paths);
}

// The bytes behind a download link, read in the page.
export async function downloadedBytes(page, name) {
  const bytes = await page.$$eval('#downloads a[download]', async (links, wanted) => {
    const link = links.find((each) => each.getAttribute('download') === wanted);
    if (!link) return null;
    return [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())];
  }, name);
  return bytes && Buffer.from(bytes);
}
