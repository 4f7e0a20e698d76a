// The WebAssembly build against the native one, bit for bit: every sheet that
// sheet_dump writes goes through the native stakecalc-cli --batch and through
// the tests' WebAssembly module, stakecalc_sheets.js, under Node (the text
// rules, engine and money text the page's module is built from), and the
// lines must agree. Then the text rules on the conversion tests' odd texts.
//   node same_figures.mjs SHEETS_JS SHEET_DUMP NATIVE_CLI [COUNT] [SEED]
import { execFileSync, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

const [sheetsJs, sheetDump, nativeCli, count = '100000', seed = '20261218'] =
  process.argv.slice(2);
if (!nativeCli) {
  console.error('usage: node same_figures.mjs SHEETS_JS SHEET_DUMP NATIVE_CLI [COUNT] [SEED]');
  process.exit(2);
}

const createStakecalcSheets = createRequire(import.meta.url)(path.resolve(sheetsJs));
const calc = await createStakecalcSheets();
const scratch = calc._malloc(4096);
const withText = (text) => {
  calc.stringToUTF8(text, scratch, 4096);
  return scratch;
};
const FIGURE_COUNT = 16;
const MODE_NUMBER = { bet: 0, return: 1, profit: 2 };

// One batch line as stakecalc-cli writes it, from the WebAssembly build.
function webLine(sheetLine) {
  const [mode, amountText, ...dividendTexts] = sheetLine.split(' ');
  const amount = calc._stakecalc_parse_amount(withText(amountText));
  const dividends = dividendTexts.map((text) => calc._stakecalc_parse_dividend(withText(text)));
  const at = calc._stakecalc_calculate_sheet(MODE_NUMBER[mode], amount, ...dividends) / 4;
  const table = calc.HEAP32.subarray(at, at + 1 + FIGURE_COUNT);
  if (table[0] === 0) return 'fail';
  const money = Array.from(table.subarray(1),
    (dollars) => calc.UTF8ToString(calc._stakecalc_format_money(dollars)));
  return ['ok', ...money].join(' ');
}

let failures = 0;
function fail(what) {
  if (++failures <= 20) console.error(what);
}

const sheets = execFileSync(sheetDump, [count, seed], { maxBuffer: 1 << 30 })
  .toString().trimEnd().split('\n');
// The command line refuses a dividend past the float range, which the page
// reads as infinite (and exits with status 2): those sheets are left out.
const native = spawnSync(nativeCli, ['--batch'], { input: sheets.join('\n'), maxBuffer: 1 << 30 })
  .stdout.toString().trimEnd().split('\n');
const refusedPastFloatRange = (line) => /^error: .* lies outside the float range/.test(line);
if (native.length !== sheets.length) {
  fail(`native gave ${native.length} lines for ${sheets.length} sheets`);
}
let failed = 0;
sheets.forEach((sheet, i) => {
  if (refusedPastFloatRange(native[i])) return;
  const web = webLine(sheet);
  if (web === 'fail') ++failed;
  if (web !== native[i]) fail(`sheet "${sheet}": native "${native[i]}", web "${web}"`);
});
console.log(`${sheets.length} sheets (${failed} without a solution) compared with the native build`);

// Odd texts a box may hold, with the values the conversion tests expect of
// the native build: this copy is the point, it pins the WebAssembly build's
// text rules (its libc++ lacks the from_chars they use natively).
const F = Math.fround;
const dividendTexts = [
  ['2.5x', 2.5], ['2.5abc', 2.5], [' 3.2', F(3.2)], [' 3', 3], ['', 0], ['.', 0], ['abc', 0],
  ['1e1', 10], ['00012.50', 12.5], ['+.5', 0.5], ['5.', 5], ['-2.25', -2.25], ['1E2', 100],
  ['125e-2', 1.25], ['1.5.5', 1.5], ['1e2.5', 100], ['1 2', 1], ['1,5', 1], ['1e', 1],
  ['1e+x', 1], ['e5', 0], ['- 5', 0], ['--5', 0], ['-0', -0], ['0x1A', 0], ['inf', 0],
  ['nan', 0], ['\t\n\v\f\r 7', 7], ['\u00a05', 0], ['1e39', Infinity], ['-1e39', -Infinity],
  ['3.4028235e38', F(3.4028235e38)], ['3.4028236e38', Infinity], ['1e309', Infinity],
  ['1e999999999999999999', Infinity], ['1e-46', 0], ['-1e-46', -0], ['1e-400', 0],
  ['0e999999999999999999', 0], ['1.401298464324817e-45', F(1.401298464324817e-45)],
  ['0.1', F(0.1)], ['2.3', F(2.3)],
  // Halfway cases that a double rounding must not move.
  ['1.000000059604644775390625', 1], ['1.0000000596046447753906250001', 1],
  ['1.000000059604645', F(1.0000001192092896)],
  [`0.${'0'.repeat(900)}1e901`, 1], [`1${'0'.repeat(1000)}e-1000`, 1],
];
for (const [text, expected] of dividendTexts) {
  const got = calc._stakecalc_parse_dividend(withText(text));
  if (!Object.is(got, expected)) fail(`dividend text ${JSON.stringify(text)}: ${got}, expected ${expected}`);
}
const amountTexts = [
  ['100', 100], ['12.9', 12], ['-40', -40], ['', 0], ['$100', 0], [' +7x', 7],
  ['2147483647', 2147483647], ['2147483648', 2147483647], ['-2147483648', -2147483648],
  ['-99999999999', -2147483648], ['abc', 0],
];
for (const [text, expected] of amountTexts) {
  const got = calc._stakecalc_parse_amount(withText(text));
  if (got !== expected) fail(`amount text ${JSON.stringify(text)}: ${got}, expected ${expected}`);
}
for (const [dollars, expected] of [[0, '$0'], [1234, '$1234'], [-40, '$-40'],
  [2147483647, '$2147483647'], [-2147483648, '$-2147483648']]) {
  const got = calc.UTF8ToString(calc._stakecalc_format_money(dollars));
  if (got !== expected) fail(`money text of ${dollars}: "${got}", expected "${expected}"`);
}

if (failures > 0) {
  console.error(`${failures} differences`);
  process.exit(1);
}
console.log('text rules and money texts as the native build has them');
