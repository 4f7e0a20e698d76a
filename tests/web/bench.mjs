// Speed and size of the web page in headless Chromium, from a local server.
// A benchmark, run by hand; it fails nothing.
//   node tests/web/bench.mjs [SITE_DIR] [PRESSES]
// Prints: the bytes the page transfers on a first visit (the page's own
// files, then what the service worker fetches for its cache), the time from navigation to
// the first Calculate being possible (also with the CPU slowed 4x), and the
// time from an Enter key press to the frame that shows the new figures.
import { launchBrowser } from './browser.mjs';
import { addressOf, serve } from './static_server.mjs';

const [siteDir = 'build/web/site', pressesText = '1000'] = process.argv.slice(2);
const presses = Number(pressesText);
const LOADS = 30;

const server = await serve(siteDir);
const url = addressOf(server);
const browser = await launchBrowser();

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
};
const ms = (value) => `${value.toFixed(2)} ms`;

async function freshPage() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  return { context, page };
}

// Transfer: what the server sends for a first visit, until the service
// worker has kept the site.
{
  const { context, page } = await freshPage();
  await page.goto(url, { waitUntil: 'load' });
  const pageFiles = server.served.splice(0);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const workerFiles = server.served.splice(0);
  const sum = (files) => files.reduce((total, f) => total + f.bytes, 0);
  const list = (files) => files.map((f) => `${f.file} ${f.bytes}`).join(', ');
  console.log(`page transfer, first visit: ${sum(pageFiles)} bytes uncompressed (${list(pageFiles)})`);
  console.log(`  then the service worker and its cache: ${sum(workerFiles)} bytes (${list(workerFiles)})`);
  await context.close();
}

// Navigation to the first Calculate possible: fresh contexts, no worker yet;
// on this machine's CPU and on one slowed four times, as a cheap phone's is.
for (const slowdown of [1, 4]) {
  const times = [];
  for (let i = 0; i < LOADS; ++i) {
    const { context, page } = await freshPage();
    await page.emulateCPUThrottling(slowdown);
    await page.goto(url);
    await page.waitForSelector('html[data-ready="true"]');
    times.push(await page.evaluate(() => performance.getEntriesByName('stakecalc-ready')[0].startTime));
    await context.close();
  }
  const cpu = slowdown === 1 ? '' : `, CPU slowed ${slowdown}x`;
  console.log(`navigation to first Calculate possible, ${LOADS} first visits${cpu}: median ${ms(median(times))}, worst ${ms(Math.max(...times))}`);
}

// Key press to figures on screen: from the key event's time stamp to the
// frame after the form wrote the figures (a task posted from that frame's
// animation callback runs once the frame is out).
{
  const { context, page } = await freshPage();
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  await page.evaluate(() => {
    const set = (id, text) => {
      const box = document.getElementById(id);
      box.value = text;
      box.dispatchEvent(new Event('input', { bubbles: true }));
    };
    ['3.5', '4.2', '5', '8.5', '12'].forEach((text, row) => set(`div${row + 1}`, text));
    document.getElementById('mode-profit').click();
    set('amount', '5000');
    window.pressTimes = [];
    window.handledTimes = [];
    let pressedAt = 0;
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') pressedAt = event.timeStamp;
    }, { capture: true });
    window.addEventListener('keydown', (event) => {
      if (event.key !== 'Enter') return;
      const started = pressedAt;
      window.handledTimes.push(performance.now() - started);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.pressTimes.push(performance.now() - started);
        channel.port2.postMessage(0);
      });
    });
    document.getElementById('amount').focus();
  });
  // Presses at random moments of the frame, and waited for without tying the
  // next press to a frame, as a person's are.
  for (let i = 0; i < presses; ++i) {
    await new Promise((resolve) => setTimeout(resolve, Math.random() * 17));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.pressTimes.length >= n, { polling: 1 }, i + 1);
  }
  const { onScreen, handled, total } = await page.evaluate(() => ({
    onScreen: window.pressTimes, handled: window.handledTimes,
    total: document.getElementById('total-outlay').textContent,
  }));
  console.log(`Enter to figures on screen, ${presses} presses (Profit mode, total ${total}): median ${ms(median(onScreen))}, worst ${ms(Math.max(...onScreen))}`);
  console.log(`  of which Calculate itself (key event to figures written): median ${ms(median(handled))}, worst ${ms(Math.max(...handled))}`);
  await context.close();
}

await browser.close();
server.close();
server.closeAllConnections?.();
