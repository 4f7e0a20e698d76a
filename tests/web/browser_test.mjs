// The page in headless Chromium, used as a bettor uses it: sheets typed with
// the keyboard, a mode chosen, Enter pressed, the figures read back and
// compared with the native stakecalc-cli's. Screenshots go to ARTIFACTS.
//   node browser_test.mjs SITE_DIR NATIVE_CLI ARTIFACTS
//   STAKECALC_WEB_SCREENSHOT=FILE also saves the phone screenshot there.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { addressOf, serve } from './static_server.mjs';

const [siteDir, nativeCli, artifacts] = process.argv.slice(2);
if (!artifacts) {
  console.error('usage: node browser_test.mjs SITE_DIR NATIVE_CLI ARTIFACTS');
  process.exit(2);
}
await mkdir(artifacts, { recursive: true });

const ROWS = [1, 2, 3, 4, 5];
const FIGURE_IDS = [
  ...ROWS.map((r) => `outlay${r}`), ...ROWS.map((r) => `return${r}`),
  ...ROWS.map((r) => `profit${r}`), 'total-outlay',
];
const FAILURE_LINES = ['Could not obtain a profit with the amount you gave.', 'Please Try Again!'];
const PHONE = { width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 800 };

// The native build's figures for a sheet, in the order of FIGURE_IDS, or null
// when it has no solution.
function nativeFigures(mode, amount, dividends) {
  const line = execFileSync(nativeCli, ['--batch'], { input: `${mode} ${amount} ${dividends.join(' ')}\n` })
    .toString().trim();
  return line === 'fail' ? null : line.split(' ').slice(1);
}

const browser = await launchBrowser();
const server = await serve(siteDir);
const siteUrl = addressOf(server);
const fileUrl = pathToFileURL(path.join(path.resolve(siteDir), 'index.html')).href;

async function openPage(url = siteUrl, viewport = DESKTOP) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  return page;
}

const valueOf = (page, id) => page.$eval(`#${id}`, (e) => e.value);
const textOf = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
const figuresOf = (page) => Promise.all(FIGURE_IDS.map((id) => textOf(page, id)));
const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

// Empties a box and types into it, key by key.
async function typeInto(page, id, text) {
  await page.focus(`#${id}`);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Rows not given are typed as 0, which takes no part.
async function enterSheet(page, mode, amount, dividendTexts) {
  for (const r of ROWS) await typeInto(page, `div${r}`, dividendTexts[r - 1] ?? '0');
  if (mode) await page.click(`#mode-${mode}`);
  await typeInto(page, 'amount', amount);
}

async function startTexts(page) {
  for (const r of ROWS) {
    assert.equal(await valueOf(page, `tab${r}`), String(r), `tab${r}`);
    assert.equal(await valueOf(page, `div${r}`), '0.0', `div${r}`);
  }
  assert.equal(await valueOf(page, 'amount'), '100');
  assert.deepEqual(await figuresOf(page), FIGURE_IDS.map(() => '$0'));
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('ids, start texts, no mode marked, focus on the first box', async () => {
  const page = await openPage();
  await startTexts(page);
  for (const mode of ['bet', 'return', 'profit']) {
    assert.equal(await page.$eval(`#mode-${mode}`, (e) => e.checked), false, `mode-${mode} marked`);
  }
  for (const id of ['calculate', 'reset', 'message']) assert.ok(await page.$(`#${id}`), id);
  assert.equal(await textOf(page, 'message'), '');
  assert.equal(await page.$eval('#message', (e) => e.getAttribute('role')), 'alert');
  assert.equal(await focusedId(page), 'tab1');
  await page.close();
});

test('keypads and labels', async () => {
  const page = await openPage();
  const inputs = await page.$$eval('input', (all) => all.map((e) => ({
    id: e.id,
    inputmode: e.getAttribute('inputmode'),
    label: e.getAttribute('aria-label') ?? [...e.labels].map((l) => l.textContent.trim()).join(' '),
  })));
  const expected = [
    ...ROWS.flatMap((r) => [
      { id: `tab${r}`, inputmode: 'numeric', label: `Runner ${r} TAB number` },
      { id: `div${r}`, inputmode: 'decimal', label: `Runner ${r} dividend` },
    ]),
    { id: 'mode-bet', inputmode: null, label: 'Bet' },
    { id: 'mode-return', inputmode: null, label: 'Return' },
    { id: 'mode-profit', inputmode: null, label: 'Profit' },
    { id: 'amount', inputmode: 'numeric', label: 'Amount $' },
  ];
  assert.deepEqual(inputs, expected);
  await page.close();
});

test('Tab order is the window\'s, figures are no stops', async () => {
  const page = await openPage();
  const order = [];
  for (let i = 0; i < 14; ++i) {
    await page.keyboard.press('Tab');
    order.push(await focusedId(page));
  }
  // One stop for the mode radios, as a browser's radio group has: arrow keys
  // move between them.
  assert.deepEqual(order, [
    'div1', 'tab2', 'div2', 'tab3', 'div3', 'tab4', 'div4', 'tab5', 'div5',
    'mode-bet', 'amount', 'calculate', 'reset', order[13]]);
  assert.ok(!FIGURE_IDS.includes(order[13]));
  await page.close();
});

// Sheets as typed, and as the native command line is given them (the window's
// reading of each text, so "2.5x" is 2.5 and "abc" is 0).
const SHEETS = [
  { mode: 'bet', amount: '100', typed: ['2.5', '4', '6.0'], means: ['2.5', '4', '6.0'] },
  { mode: 'return', amount: '200', typed: ['2.5x', ' 3.2', 'abc', '1e1'], means: ['2.5', '3.2', '0', '1e1'] },
  { mode: 'profit', amount: '50', typed: ['3.5', '4.2', '5', '8.5', '12'], means: ['3.5', '4.2', '5', '8.5', '12'] },
  { mode: 'return', amount: '99999999999', typed: ['3', '3', '3.5'], means: ['3', '3', '3.5'] },
  { mode: 'bet', amount: '1000000000', typed: ['2.5', '4', '6'], means: ['2.5', '4', '6'] },
  { mode: 'profit', amount: '12.9', typed: ['3', '3.2'], means: ['3', '3.2'] },
];
const AMOUNT_MEANS = { '99999999999': '2147483647', '12.9': '12' };

test('each mode gives the native figures', async () => {
  const page = await openPage();
  for (const sheet of SHEETS) {
    await page.click('#reset');
    await enterSheet(page, sheet.mode, sheet.amount, sheet.typed);
    await page.keyboard.press('Enter');
    const expected = nativeFigures(sheet.mode, AMOUNT_MEANS[sheet.amount] ?? sheet.amount, sheet.means);
    assert.ok(expected, `the native build finds no solution for ${JSON.stringify(sheet)}`);
    assert.deepEqual(await figuresOf(page), expected, JSON.stringify(sheet));
    assert.equal(await textOf(page, 'message'), '');
  }
  await page.close();
});

test('Enter in any box and on a radio runs Calculate; Enter on Reset resets', async () => {
  const page = await openPage();
  const expected = nativeFigures('bet', '100', ['2', '3']);
  for (const id of ['tab1', 'div2', 'tab5', 'amount', 'mode-bet', 'mode-profit']) {
    await page.click('#reset');
    await typeInto(page, 'div1', '2');
    await typeInto(page, 'div2', '3');
    await page.focus(`#${id}`);
    await page.keyboard.press('Enter');
    // Focus alone marks no radio and changes no mode: Bet stays in force.
    assert.deepEqual(await figuresOf(page), expected, `Enter in ${id}`);
  }
  await page.focus('#reset');
  await page.keyboard.press('Enter');
  await startTexts(page);
  await page.close();
});

test('a failure shows the message, keeps the figures, and goes at the next command', async () => {
  const page = await openPage();
  await enterSheet(page, 'bet', '100', ['2.5', '4', '6']);
  await page.keyboard.press('Enter');
  const before = await figuresOf(page);
  assert.notEqual(before[0], '$0');

  const failing = ['1.5', '1.5'];
  assert.equal(nativeFigures('profit', '100', failing), null);
  await enterSheet(page, 'profit', '100', failing);
  await page.keyboard.press('Enter');
  const shown = await page.$eval('#message', (e) => ({ text: e.textContent, lines: e.innerText.split('\n') }));
  assert.equal(shown.text, FAILURE_LINES.join('\n'));
  assert.deepEqual(shown.lines, FAILURE_LINES);
  assert.deepEqual(await figuresOf(page), before, 'figures kept after a failure');

  await enterSheet(page, 'bet', '100', ['3', '3']);
  await page.keyboard.press('Enter');
  assert.equal(await textOf(page, 'message'), '', 'cleared by Calculate');
  assert.deepEqual(await figuresOf(page), nativeFigures('bet', '100', ['3', '3']));

  // A runner at a dividend past the float range: no sound result either (the
  // command line refuses such a text outright).
  const beyond = ['2.5', '4', '1e39'];
  await enterSheet(page, 'bet', '100', beyond);
  await page.click('#calculate');
  assert.notEqual(await textOf(page, 'message'), '');
  await page.click('#reset');
  assert.equal(await textOf(page, 'message'), '', 'cleared by Reset');
  await page.close();
});

test('Reset restores the start texts and keeps the mode', async () => {
  const page = await openPage();
  await enterSheet(page, 'profit', '50', ['3.5', '4.2', '5']);
  await typeInto(page, 'tab3', '17');
  await page.keyboard.press('Enter');
  await page.click('#reset');
  await startTexts(page);
  assert.equal(await page.$eval('#mode-profit', (e) => e.checked), true);
  await enterSheet(page, null, '50', ['3.5', '4.2', '5']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await figuresOf(page), nativeFigures('profit', '50', ['3.5', '4.2', '5']));
  await page.close();
});

test('a TAB box refuses letters and a point; typing there changes no figure', async () => {
  const page = await openPage();
  await typeInto(page, 'tab2', 'a1.b2');
  assert.equal(await valueOf(page, 'tab2'), '12');
  await typeInto(page, 'div1', '1.5x');
  assert.equal(await valueOf(page, 'div1'), '1.5x');
  await typeInto(page, 'amount', '-4.0');
  assert.equal(await valueOf(page, 'amount'), '-4.0');
  await page.close();
});

async function noSidewaysScroll(page, what) {
  const widths = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth,
  }));
  assert.ok(widths.scroll <= widths.client, `${what}: ${widths.scroll} px wide in ${widths.client}`);
}

test('phone and desktop layouts, with screenshots', async () => {
  for (const [width, height] of [[320, 568], [375, 667], [430, 932]]) {
    const page = await openPage(siteUrl, { ...PHONE, width, height });
    await enterSheet(page, 'bet', '2147483647', ['1.01', '1.01', '1.01', '1.01', '1.01']);
    await page.keyboard.press('Enter');
    await noSidewaysScroll(page, `${width}x${height} with the widest figures`);
    // Touch targets of at least 44 CSS pixels.
    const small = await page.$$eval('input:not([type=radio]), button, label:has(input[type=radio])',
      (all) => all.filter((e) => e.getBoundingClientRect().height < 44).map((e) => e.id || e.textContent));
    assert.deepEqual(small, [], `${width}x${height}: small touch targets`);
    await page.close();
  }
  const phone = await openPage(siteUrl, PHONE);
  await enterSheet(phone, 'profit', '50', ['3.5', '4.2', '5', '8.5', '12']);
  await phone.keyboard.press('Enter');
  await phone.screenshot({ path: path.join(artifacts, 'phone-360x740.png') });
  if (process.env.STAKECALC_WEB_SCREENSHOT) {
    await phone.screenshot({ path: process.env.STAKECALC_WEB_SCREENSHOT });
  }
  await enterSheet(phone, 'profit', '100', ['1.5', '1.5']);
  await phone.keyboard.press('Enter');
  await phone.screenshot({ path: path.join(artifacts, 'phone-failure.png'), fullPage: true });
  await phone.close();

  const desktop = await openPage(siteUrl, DESKTOP);
  await enterSheet(desktop, 'profit', '50', ['3.5', '4.2', '5', '8.5', '12']);
  await desktop.keyboard.press('Enter');
  await noSidewaysScroll(desktop, 'desktop');
  await desktop.screenshot({ path: path.join(artifacts, 'desktop-1280x800.png') });
  await desktop.close();
});

test('opened from file:// it calculates', async () => {
  const page = await openPage(fileUrl);
  await enterSheet(page, 'return', '300', ['2.5', '7']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await figuresOf(page), nativeFigures('return', '300', ['2.5', '7']));
  await page.close();
});

test('after one visit it starts again with the server gone', async () => {
  const own = await serve(siteDir);
  const url = addressOf(own);
  const page = await openPage(url);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
    }
  });
  const closed = new Promise((resolve) => own.close(resolve));
  own.closeAllConnections?.();
  await closed;
  const direct = await fetch(url).then(() => 'answered', () => 'refused');
  assert.equal(direct, 'refused', 'the server still answers');
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  await startTexts(page);
  await enterSheet(page, 'bet', '100', ['2.5', '4', '6.0']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await figuresOf(page), nativeFigures('bet', '100', ['2.5', '4', '6.0']));
  await page.close();
});

test('manifest and icons', async () => {
  const manifest = JSON.parse(await readFile(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.start_url, './index.html');
  const page = await openPage();
  for (const icon of manifest.icons) {
    const size = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return `${image.naturalWidth}x${image.naturalHeight}`;
    }, icon.src);
    assert.equal(size, icon.sizes, icon.src);
  }
  await page.close();
});

test('no accessibility violations of level A or AA', async () => {
  const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  const check = async (page, state) => {
    await page.addScriptTag({ content: axeSource });
    const result = await page.evaluate(() => axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
    }));
    const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
    assert.deepEqual(found, [], state);
  };
  for (const viewport of [PHONE, DESKTOP]) {
    const page = await openPage(siteUrl, viewport);
    await check(page, 'at start');
    await enterSheet(page, 'profit', '100', ['1.5', '1.5']);
    await page.keyboard.press('Enter');
    await check(page, 'with the failure message');
    await page.close();
  }
  // The figures region is announced as it changes.
  const page = await openPage();
  assert.equal(await page.$eval('#figures', (e) => e.getAttribute('aria-live')), 'polite');
  await page.close();
});

let failed = 0;
for (const { name, body } of tests) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    ++failed;
    console.log(`not ok - ${name}\n${error.stack ?? error}`);
  }
}
await browser.close();
server.close();
server.closeAllConnections?.();
console.log(failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`);
process.exit(failed ? 1 : 0);
