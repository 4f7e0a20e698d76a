// Debian's Chromium or Firefox ESR, headless, for the tests and the benchmark:
// puppeteer's own browser downloads are not reachable, and with no network
// the browser's background connections must be switched off. Firefox is
// driven over WebDriver BiDi.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const BROWSERS = {
  chromium: process.env.STAKECALC_CHROMIUM ?? '/usr/bin/chromium',
  firefox: process.env.STAKECALC_FIREFOX ?? '/usr/bin/firefox-esr',
};

// prefers: { colorScheme: 'dark' } starts a Firefox whose pages see a dark
// system scheme (Chromium emulates that per page instead).
export async function launchBrowser(name = 'chromium', prefers = {}) {
  const executablePath = BROWSERS[name];
  if (!executablePath) throw new Error(`no browser named ${name}`);
  if (name === 'firefox') {
    const extraPrefsFirefox = {};
    if (prefers.colorScheme === 'dark') {
      extraPrefsFirefox['layout.css.prefers-color-scheme.content-override'] = 0;
    }
    return puppeteer.launch({ browser: 'firefox', executablePath, headless: true, extraPrefsFirefox });
  }
  const profile = await mkdtemp(path.join(os.tmpdir(), 'stakecalc-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root, which CI is.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true });
  };
  return browser;
}
