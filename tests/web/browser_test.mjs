// The page in headless Chromium or Firefox, used as a bettor uses it: sheets
// typed with the keyboard or boxes tapped, a mode chosen, Enter pressed, the
// figures read back and compared with the native stakecalc-cli's; the layout
// measured at phone and desktop sizes. Screenshots go to ARTIFACTS.
//   node browser_test.mjs BROWSER SITE_DIR NATIVE_CLI ARTIFACTS   (BROWSER: chromium or firefox)
//   STAKECALC_WEB_SCREENSHOT=FILE also saves Chromium's phone screenshot there.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { addressOf, serve } from './static_server.mjs';

const [browserName, siteDir, nativeCli, artifacts] = process.argv.slice(2);
if (!artifacts) {
  console.error('usage: node browser_test.mjs chromium|firefox SITE_DIR NATIVE_CLI ARTIFACTS');
  process.exit(2);
}
await mkdir(artifacts, { recursive: true });
const shot = (name) => path.join(artifacts, `${browserName}-${name}.png`);
const chromium = browserName === 'chromium';

const ROWS = [1, 2, 3, 4, 5];
const FIGURE_IDS = [
  ...ROWS.map((r) => `outlay${r}`), ...ROWS.map((r) => `return${r}`),
  ...ROWS.map((r) => `profit${r}`), 'total-outlay',
];
const FAILURE_LINES = ['Could not obtain a profit with the amount you gave.', 'Please Try Again!'];
// Firefox's automation cannot emulate a touch screen: there a phone is its
// size alone, and taps are clicks.
const PHONE = { width: 360, height: 740, deviceScaleFactor: 2, isMobile: chromium, hasTouch: chromium };
const DESKTOP = { width: 1280, height: 800 };
const phone = (width, height) => ({ ...PHONE, width, height });

// The native build's figures for a sheet, in the order of FIGURE_IDS, or null
// when it has no solution.
function nativeFigures(mode, amount, dividends) {
  const line = execFileSync(nativeCli, ['--batch'], { input: `${mode} ${amount} ${dividends.join(' ')}\n` })
    .toString().trim();
  return line === 'fail' ? null : line.split(' ').slice(1);
}

const browser = await launchBrowser(browserName);
const server = await serve(siteDir);
const siteUrl = addressOf(server);
const fileUrl = pathToFileURL(path.join(path.resolve(siteDir), 'index.html')).href;

// Every page of the test fails it on a console error or an uncaught exception.
const pageErrors = [];
async function openPage(url = siteUrl, viewport = DESKTOP, { textSize } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => pageErrors.push(`${url}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`${url}: console: ${message.text()}`);
  });
  await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  // A reader's larger text, as a browser's text size setting gives it: the
  // root font size, which every size of the page is made from.
  if (textSize) await page.evaluate((size) => { document.documentElement.style.fontSize = size; }, textSize);
  return page;
}

const valueOf = (page, id) => page.$eval(`#${id}`, (e) => e.value);
const textOf = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
const figuresOf = (page) => Promise.all(FIGURE_IDS.map((id) => textOf(page, id)));
const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');
const checkedMode = (page) => page.$eval('input[name=mode]:checked', (e) => e.value).catch(() => 'none');
const notesOf = (page) => page.$$eval('.note', (all) => Object.fromEntries(all.map((e) => [e.id, e.textContent])));

// Empties a box and types into it, key by key.
async function typeInto(page, id, text) {
  await page.focus(`#${id}`);
  await page.$eval(`#${id}`, (e) => e.select());
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

// Rows not given are typed as 0, which takes no part.
async function enterSheet(page, mode, amount, dividendTexts) {
  for (const r of ROWS) await typeInto(page, `div${r}`, dividendTexts[r - 1] ?? '0');
  if (mode) await page.click(`#mode-${mode}`);
  await typeInto(page, 'amount', amount);
}

// The same sheet put straight into the boxes, each raising the input event
// that typing raises: for the checks of how the page looks, which need many
// sheets and no keys.
async function fillBoxes(page, texts, mode) {
  await page.evaluate((boxTexts, modeId) => {
    for (const [id, text] of Object.entries(boxTexts)) {
      const box = document.getElementById(id);
      box.value = text;
      box.dispatchEvent(new InputEvent('input', { bubbles: true }));
    }
    if (modeId) document.getElementById(modeId).click();
  }, texts, mode && `mode-${mode}`);
}
const fillSheet = (page, mode, amount, dividendTexts) => fillBoxes(page, {
  ...Object.fromEntries(ROWS.map((r) => [`div${r}`, dividendTexts[r - 1] ?? '0'])), amount,
}, mode);

async function startTexts(page) {
  for (const r of ROWS) {
    assert.equal(await valueOf(page, `tab${r}`), String(r), `tab${r}`);
    assert.equal(await valueOf(page, `div${r}`), '0.0', `div${r}`);
  }
  assert.equal(await valueOf(page, 'amount'), '100');
  assert.deepEqual(await figuresOf(page), FIGURE_IDS.map(() => '$0'));
}

// A tap where a finger would land: x and y as fractions of the element's box.
async function tap(page, id, x = 0.5, y = 0.5, { touch = false } = {}) {
  const box = await (await page.$(`#${id}`)).boundingBox();
  const at = [box.x + box.width * x, box.y + box.height * y];
  if (touch) {
    await page.touchscreen.tap(...at);
  } else {
    await page.mouse.click(...at);
  }
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

test('ids, start texts, Bet marked, focus on the first box with its text selected', async () => {
  const page = await openPage();
  await startTexts(page);
  assert.equal(await checkedMode(page), 'bet');
  for (const id of ['calculate', 'reset', 'message']) assert.ok(await page.$(`#${id}`), id);
  assert.equal(await textOf(page, 'message'), '');
  assert.equal(await page.$eval('#message', (e) => e.getAttribute('role')), 'alert');
  assert.equal(await focusedId(page), 'tab1');
  await page.keyboard.type('7');
  assert.equal(await valueOf(page, 'tab1'), '7');
  assert.deepEqual(Object.values(await notesOf(page)).filter(Boolean), [], 'marks at start');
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
  assert.deepEqual(order.slice(0, 13), [
    'div1', 'tab2', 'div2', 'tab3', 'div3', 'tab4', 'div4', 'tab5', 'div5',
    'mode-bet', 'amount', 'calculate', 'reset']);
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
  for (const id of ['tab1', 'div2', 'tab5', 'amount', 'mode-bet']) {
    await page.click('#reset');
    await typeInto(page, 'div1', '2');
    await typeInto(page, 'div2', '3');
    await page.focus(`#${id}`);
    await page.keyboard.press('Enter');
    assert.deepEqual(await figuresOf(page), expected, `Enter in ${id}`);
  }
  await page.focus('#reset');
  await page.keyboard.press('Enter');
  await startTexts(page);
  await page.close();
});

test('the mode marked is the mode in force: at load, after Reset, by arrow keys and taps', async () => {
  const page = await openPage(siteUrl, PHONE);
  const dividends = ['3.5', '4.2', '5'];
  // Enter where the focus is, so that the arrow keys stay in the radio group.
  const used = async () => {
    await page.keyboard.press('Enter');
    for (const mode of ['bet', 'return', 'profit']) {
      const expected = nativeFigures(mode, '100', dividends);
      if (expected && (await figuresOf(page)).join() === expected.join()) return mode;
    }
    return 'another';
  };
  await enterSheet(page, null, '100', dividends);
  assert.equal(await checkedMode(page), 'bet');
  assert.equal(await used(), 'bet');
  await page.focus('#mode-bet');
  for (const [key, mode] of [['ArrowDown', 'return'], ['ArrowRight', 'profit'], ['ArrowUp', 'return']]) {
    await page.keyboard.press(key);
    assert.equal(await checkedMode(page), mode, key);
    assert.equal(await used(), mode, `${key}: mode used`);
  }
  await tap(page, 'mode-profit', 0.5, 0.5, { touch: chromium });
  assert.equal(await checkedMode(page), 'profit');
  assert.equal(await used(), 'profit');
  // Reset keeps the mode, as the window does, and the mark with it.
  await page.click('#reset');
  assert.equal(await checkedMode(page), 'profit');
  await page.click('#mode-bet');
  await page.click('#reset');
  assert.equal(await checkedMode(page), 'bet');
  await page.close();
});

test('a tap or click into a box selects its text, so typing replaces it; a tap in a focused box places the caret', async () => {
  const ways = chromium ? [{ touch: true }, { touch: false }] : [{ touch: false }];
  for (const way of ways) {
    const what = way.touch ? 'tap' : 'click';
    const page = await openPage(siteUrl, PHONE);
    await typeInto(page, 'div1', '2.5');
    await typeInto(page, 'div2', '4');
    await tap(page, 'amount', 0.9, 0.5, way);
    await page.keyboard.type('50');
    assert.equal(await valueOf(page, 'amount'), '50', `${what}: amount`);
    await tap(page, 'calculate', 0.5, 0.5, way);
    assert.deepEqual(await figuresOf(page), nativeFigures('bet', '50', ['2.5', '4']), `${what}: the amount used`);
    for (const [x, where] of [[0.95, 'right end'], [0.5, 'middle'], [0.05, 'left end']]) {
      await tap(page, 'div3', x, 0.5, way);
      await page.keyboard.type('3.40');
      assert.equal(await valueOf(page, 'div3'), '3.40', `${what} at the ${where}`);
      await tap(page, 'tab3', 0.5, 0.5, way);
    }
    // Once the box has the focus, a tap at its left end puts the caret there.
    await tap(page, 'div3', 0.5, 0.5, way);
    await page.keyboard.type('3.40');
    await tap(page, 'div3', 0.02, 0.5, way);
    await page.keyboard.type('5');
    assert.equal(await valueOf(page, 'div3'), '53.40', `${what} in the focused box`);
    await page.close();
  }
});

test('a failure keeps the figures, marked as the sheet before\'s, until the next Calculate or Reset', async () => {
  const page = await openPage();
  const stale = () => page.evaluate(() => ({
    marked: document.getElementById('figures').classList.contains('stale'),
    said: document.getElementById('stale-note').hidden ? '' : document.getElementById('stale-note').textContent,
    colour: getComputedStyle(document.getElementById('outlay1')).color,
  }));
  await enterSheet(page, 'bet', '100', ['2.5', '4', '6']);
  await page.keyboard.press('Enter');
  const before = await figuresOf(page);
  assert.notEqual(before[0], '$0');
  const fresh = await stale();
  assert.equal(fresh.marked, false);
  assert.equal(fresh.said, '');

  const failing = ['1.5', '1.5'];
  assert.equal(nativeFigures('profit', '100', failing), null);
  await enterSheet(page, 'profit', '100', failing);
  await page.keyboard.press('Enter');
  const shown = await page.$eval('#message', (e) => ({ text: e.textContent, lines: e.innerText.split('\n') }));
  assert.equal(shown.text, FAILURE_LINES.join('\n'));
  assert.deepEqual(shown.lines, FAILURE_LINES);
  assert.deepEqual(await figuresOf(page), before, 'figures kept after a failure');
  const marked = await stale();
  assert.equal(marked.marked, true, 'figures marked stale');
  assert.match(marked.said, /sheet before/);
  assert.notEqual(marked.colour, fresh.colour, 'stale figures look different');
  // The note is said where the figures are announced.
  assert.equal(await page.$eval('#stale-note', (e) => e.closest('[aria-live]')?.id), 'figures');

  await enterSheet(page, 'bet', '100', ['3', '3']);
  await page.keyboard.press('Enter');
  assert.equal(await textOf(page, 'message'), '', 'cleared by Calculate');
  assert.deepEqual(await stale(), fresh, 'stale mark gone at Calculate');
  assert.deepEqual(await figuresOf(page), nativeFigures('bet', '100', ['3', '3']));

  // A runner at a dividend past the float range: no sound result either (the
  // command line refuses such a text outright).
  const beyond = ['2.5', '4', '1e39'];
  await enterSheet(page, 'bet', '100', beyond);
  await page.click('#calculate');
  assert.notEqual(await textOf(page, 'message'), '');
  assert.equal((await stale()).marked, true);
  await page.click('#reset');
  assert.equal(await textOf(page, 'message'), '', 'cleared by Reset');
  assert.equal((await stale()).marked, false, 'stale mark gone at Reset');
  await page.close();
});

test('Reset restores the start texts and keeps the mode', async () => {
  const page = await openPage();
  await enterSheet(page, 'profit', '50', ['3.5', '4.2', '5']);
  await typeInto(page, 'tab3', '17');
  await page.keyboard.press('Enter');
  await page.click('#reset');
  await startTexts(page);
  assert.equal(await checkedMode(page), 'profit');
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

// What a box holds as typed, what the sheet is given for it (as the native
// command line takes it) and the mark shown at the box. A comma is the
// decimal point of a dividend; an amount may be written as money is. An empty
// box, or one holding 0, leaves its runner out on purpose and is not marked;
// white space around a number is no misreading.
const LEFT_OUT = ' — runner left out';
const DIVIDEND_TEXTS = [
  { typed: '2,40', means: '2.40', mark: '' },
  { typed: '2.5x', means: '2.5', mark: 'read as 2.5' },
  { typed: 'abc', means: '0', mark: `read as 0${LEFT_OUT}` },
  { typed: '-2.40', means: '-2.40', mark: `below 0${LEFT_OUT}` },
  { typed: '$2.40', means: '0', mark: `read as 0${LEFT_OUT}` },
  { typed: '', means: '0', mark: '' },
  { typed: '  3.2', means: '3.2', mark: '' },
  { typed: '0', means: '0', mark: '' },
  { typed: '1e-46', means: '0', mark: `read as 0${LEFT_OUT}` },
  { typed: '1,000.50', means: '1', mark: 'read as 1' },
];
const AMOUNT_TEXTS = [
  { typed: '$1,000', means: '1000', mark: '' },
  { typed: '1 000', means: '1000', mark: '' },
  { typed: '$100', means: '100', mark: '' },
  { typed: '12,345,678', means: '12345678', mark: '' },
  { typed: '2.5x', means: '2', mark: 'read as 2' },
  { typed: 'abc', means: '0', mark: 'read as 0' },
  { typed: '1,5', means: '1', mark: 'read as 1' },
  { typed: '12.9', means: '12', mark: 'read as 12' },
  { typed: '-2.40', means: '-2', mark: 'read as -2' },
  { typed: '', means: '0', mark: '' },
  { typed: '  300', means: '300', mark: '' },
  { typed: '99999999999', means: '2147483647', mark: 'read as 2147483647' },
];

test('separators the page reads, and marks at what the window\'s rule reads otherwise', async () => {
  const page = await openPage(siteUrl, PHONE);
  const marks = async () => {
    const notes = await notesOf(page);
    return { div1: notes['div1-note'], amount: notes['amount-note'] };
  };
  const described = await page.evaluate(() => ['div1', 'amount'].map((id) => {
    const note = document.getElementById(document.getElementById(id).getAttribute('aria-describedby'));
    return note?.getAttribute('aria-live') ?? note?.closest('[aria-live]')?.getAttribute('aria-live');
  }));
  assert.deepEqual(described, ['polite', 'polite'], 'marks describe their boxes and are announced');
  for (const { typed, means, mark } of DIVIDEND_TEXTS) {
    await typeInto(page, 'div1', typed);
    await typeInto(page, 'div2', '2.5');
    assert.deepEqual(await marks(), { div1: mark, amount: '' }, `dividend ${JSON.stringify(typed)}`);
    await page.click('#calculate');
    const expected = nativeFigures('bet', '100', [means, '2.5']);
    assert.deepEqual(await figuresOf(page), expected ?? await figuresOf(page), `dividend ${JSON.stringify(typed)}`);
    if (expected) assert.equal(await textOf(page, 'message'), '', `dividend ${JSON.stringify(typed)} blocks nothing`);
  }
  await typeInto(page, 'div1', '3');
  for (const { typed, means, mark } of AMOUNT_TEXTS) {
    await page.click('#mode-return');
    await typeInto(page, 'amount', typed);
    assert.deepEqual(await marks(), { div1: '', amount: mark }, `amount ${JSON.stringify(typed)}`);
    await page.click('#calculate');
    const expected = nativeFigures('return', means, ['3', '2.5']);
    if (expected) {
      assert.deepEqual(await figuresOf(page), expected, `amount ${JSON.stringify(typed)}`);
    } else {
      assert.equal(await textOf(page, 'message'), FAILURE_LINES.join('\n'), `amount ${JSON.stringify(typed)}`);
    }
  }
  // What the page rewrote stays in the box as typed.
  assert.equal(await valueOf(page, 'amount'), AMOUNT_TEXTS.at(-1).typed);
  await page.click('#reset');
  assert.deepEqual(await marks(), { div1: '', amount: '' }, 'marks gone at Reset');
  await page.close();
});

// The layout checks: no sideways scroll; every figure on one line and whole;
// every box showing its whole text; nothing overlapping anything else.
async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const root = document.documentElement;
    if (root.scrollWidth > root.clientWidth) faults.push(`page ${root.scrollWidth} px wide in ${root.clientWidth}`);
    const shown = (e) => e.getClientRects().length > 0 && e.getBoundingClientRect().width > 1;
    const name = (e) => e.id || e.textContent.trim().slice(0, 20) || e.tagName;
    for (const e of document.querySelectorAll('.figure, input:not([type=radio]), th, button, h1')) {
      if (!shown(e)) continue;
      if (e.scrollWidth > e.clientWidth) faults.push(`${name(e)} cut: ${e.scrollWidth} px in ${e.clientWidth}`);
      const box = e.getBoundingClientRect();
      if (box.left < 0 || box.right > root.clientWidth + 0.5) faults.push(`${name(e)} outside the page`);
    }
    for (const e of document.querySelectorAll('.figure')) {
      const range = document.createRange();
      range.selectNodeContents(e);
      const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
      if (lines.size > 1) faults.push(`${e.id} on ${lines.size} lines`);
    }
    const parts = [...document.querySelectorAll(
      '.figure, input:not([type=radio]), .modes label, button, thead th, tfoot th, h1, legend, .amount label, .note:not(:empty), #message:not(:empty), .stale-note:not([hidden])')]
      .filter(shown).map((e) => ({ e, box: e.getBoundingClientRect() }));
    for (let i = 0; i < parts.length; ++i) {
      for (let j = i + 1; j < parts.length; ++j) {
        const [a, b] = [parts[i].box, parts[j].box];
        const across = Math.min(a.right, b.right) - Math.max(a.left, b.left);
        const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        if (across > 0.5 && down > 0.5) faults.push(`${name(parts[i].e)} overlaps ${name(parts[j].e)}`);
      }
    }
    return faults;
  });
}

// Return 99999 on a five-runner book, and a sheet whose figures have eight digits.
const WIDE_SHEETS = [
  { name: 'return-99999', mode: 'return', amount: '99999', typed: ['4.10', '5.60', '7.30', '9.90', '150.00'] },
  { name: 'eight-digits', mode: 'return', amount: '99999999', typed: ['4.10', '5.60', '7.30', '9.90', '150.00'] },
];
// Two-digit runner numbers and a seven-character dividend in every box.
const widestBoxes = (page) => fillBoxes(page, {
  ...Object.fromEntries(ROWS.map((r) => [`tab${r}`, String(10 + r)])), div5: '1234.50',
});

test('figures and boxes whole, nothing overlapping, at phone widths and at 200 % text, with screenshots', async () => {
  const layouts = [
    ...[320, 360, 375, 390, 414, 430].map((width) => ({ viewport: phone(width, 800), name: `phone-${width}` })),
    ...[320, 390].map((width) => ({ viewport: phone(width, 800), name: `phone-${width}-text-200`, textSize: '200%' })),
    { viewport: DESKTOP, name: 'desktop' },
  ];
  for (const { viewport, name, textSize } of layouts) {
    const page = await openPage(siteUrl, viewport, { textSize });
    for (const sheet of WIDE_SHEETS) {
      await fillSheet(page, sheet.mode, sheet.amount, sheet.typed);
      await page.click('#calculate');
      assert.deepEqual(await figuresOf(page), nativeFigures(sheet.mode, sheet.amount, sheet.typed), name);
      await widestBoxes(page);
      assert.deepEqual(await layoutFaults(page), [], `${name}, ${sheet.name}`);
      await page.screenshot({ path: shot(`${name}-${sheet.name}`), fullPage: true });
    }
    if (!textSize && viewport !== DESKTOP) {
      // Touch targets of at least 44 CSS pixels.
      const small = await page.$$eval('input:not([type=radio]), button, label:has(input[type=radio])',
        (all) => all.filter((e) => e.getBoundingClientRect().height < 44).map((e) => e.id || e.textContent));
      assert.deepEqual(small, [], `${name}: small touch targets`);
    }
    // Marks and the failure message with its stale figures find room too.
    await fillBoxes(page, { div1: '1.01', div3: '2.5x', amount: '12.9' }, 'profit');
    await page.click('#calculate');
    assert.notEqual(await textOf(page, 'message'), '');
    assert.deepEqual(await layoutFaults(page), [], `${name}, with marks and the message`);
    await page.screenshot({ path: shot(`${name}-failure`), fullPage: true });
    await page.close();
  }
  const sample = await openPage(siteUrl, PHONE);
  await enterSheet(sample, 'profit', '50', ['3.5', '4.2', '5', '8.5', '12']);
  await sample.keyboard.press('Enter');
  await sample.screenshot({ path: shot('phone-360x740') });
  if (chromium && process.env.STAKECALC_WEB_SCREENSHOT) {
    await sample.screenshot({ path: process.env.STAKECALC_WEB_SCREENSHOT });
  }
  await sample.close();
});

test('a phone on its side shows the figures, the amount and Calculate without scrolling', async () => {
  for (const [width, height] of [[740, 360], [667, 375]]) {
    const page = await openPage(siteUrl, phone(width, height));
    await fillSheet(page, 'profit', '50', ['3.5', '4.2', '5', '8.5', '12']);
    await page.click('#calculate');
    await page.evaluate(() => window.scrollTo(0, 0));
    const outside = await page.evaluate((ids) => ids.filter((id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth;
    }), [...FIGURE_IDS, 'amount', 'calculate', 'mode-bet', 'mode-profit']);
    assert.deepEqual(outside, [], `${width}x${height}: outside the screen`);
    assert.deepEqual(await layoutFaults(page), [], `${width}x${height}`);
    await page.screenshot({ path: shot(`landscape-${width}x${height}`) });
    await page.close();
  }
});

// Chromium emulates the dark scheme per page; Firefox takes it from a
// preference, so there a second browser is started with it.
async function darkPage(viewport) {
  if (chromium) {
    const page = await openPage(siteUrl, viewport);
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    return { page, close: () => page.close() };
  }
  const dark = await launchBrowser(browserName, { colorScheme: 'dark' });
  const page = await dark.newPage();
  await page.setViewport(viewport);
  await page.goto(siteUrl);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  return { page, close: () => dark.close() };
}

const bandsOf = (page) => page.evaluate(() => {
  const colour = (selector, property = 'backgroundColor') =>
    getComputedStyle(document.querySelector(selector))[property];
  return {
    page: colour('main'), text: colour('main', 'color'), box: colour('#div1'),
    gray: colour('td.outlay'), silver: colour('td.return'),
  };
});
// Relative luminance, 0 (black) to 1 (white), of a computed rgb() colour.
const luminance = (rgb) => {
  const [r, g, b] = rgb.match(/[\d.]+/g).slice(0, 3).map((c) => {
    const v = Number(c) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

test('no accessibility violations of level A or AA, light and dark, phone and desktop, with message and marks', async () => {
  const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  const check = async (page, state) => {
    await page.addScriptTag({ content: axeSource });
    const result = await page.evaluate(() => axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
    }));
    const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`);
    assert.deepEqual(found, [], state);
  };
  for (const scheme of ['light', 'dark']) {
    for (const [size, viewport] of [['phone', PHONE], ['desktop', DESKTOP]]) {
      const { page, close } = scheme === 'dark' ? await darkPage(viewport) : { page: await openPage(siteUrl, viewport) };
      const state = `${scheme}, ${size}`;
      const bands = await bandsOf(page);
      if (scheme === 'dark') {
        assert.ok(luminance(bands.page) < 0.05 && luminance(bands.box) < 0.05, `${state}: dark page and boxes`);
        assert.ok(luminance(bands.text) > 0.6, `${state}: light text`);
      }
      assert.ok(Math.abs(luminance(bands.gray) - luminance(bands.silver)) > 0.03, `${state}: column bands`);
      await check(page, `${state}, at start`);
      await fillSheet(page, 'profit', '50', ['3.5', '4.2', '5']);
      await page.click('#calculate');
      await check(page, `${state}, with figures`);
      await fillSheet(page, 'profit', '100.5', ['1.5', '1.5x', 'abc']);
      await page.click('#calculate');
      assert.notEqual(await textOf(page, 'message'), '');
      await check(page, `${state}, with the failure message, stale figures and marks`);
      if (size === 'phone') await page.screenshot({ path: shot(`${scheme}-phone-failure`), fullPage: true });
      await (close ?? (() => page.close()))();
    }
  }
  // The figures region, the total with them, is announced as it changes.
  const page = await openPage();
  assert.equal(await page.$eval('#figures', (e) => e.getAttribute('aria-live')), 'polite');
  assert.equal(await page.$eval('#total-outlay', (e) => e.closest('[aria-live]')?.id), 'figures');
  await page.close();
});

test('opened from file:// it calculates, asks for no manifest and logs no error', async () => {
  const before = pageErrors.length;
  const page = await openPage(fileUrl);
  await enterSheet(page, 'return', '300', ['2.5', '7']);
  await page.keyboard.press('Enter');
  assert.deepEqual(await figuresOf(page), nativeFigures('return', '300', ['2.5', '7']));
  assert.equal(await page.$('link[rel=manifest]'), null);
  await page.reload();
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  await page.close();
  assert.deepEqual(pageErrors.slice(before), []);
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

test('manifest and icons: any orientation, a maskable icon', async () => {
  const manifest = JSON.parse(await readFile(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.start_url, './index.html');
  assert.equal(manifest.orientation, undefined);
  assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable'), 'a maskable icon');
  const page = await openPage();
  assert.equal(await page.$eval('link[rel=manifest]', (e) => e.getAttribute('href')), 'manifest.webmanifest');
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

test('the page\'s module exports the functions the page calls and no others', async () => {
  const script = await readFile(new URL('../../web/site/app.js', import.meta.url), 'utf8');
  const called = [...new Set(script.match(/(?<=calc\.)_\w+/g))].sort();
  const page = await openPage();
  const exported = await page.evaluate(() => {
    const quiet = { setText() {}, getText: () => '', showMessage() {} };
    return Object.keys(createStakecalc({ page: quiet })).filter((key) => /^_[a-z]/.test(key)).sort();
  });
  assert.deepEqual(exported, called);
  await page.close();
});

let failed = 0;
for (const { name, body } of tests) {
  const errorsBefore = pageErrors.length;
  const started = performance.now();
  try {
    await body();
    assert.deepEqual(pageErrors.slice(errorsBefore), [], 'errors in the page');
    console.log(`ok - ${name} (${((performance.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    ++failed;
    console.log(`not ok - ${name}\n${error.stack ?? error}`);
  }
}
await browser.close();
server.close();
server.closeAllConnections?.();
console.log(`${browserName}: ${failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`}`);
process.exit(failed ? 1 : 0);
