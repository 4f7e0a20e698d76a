// Debian's Chromium, headless, for the tests and the benchmark: puppeteer's
// own browser download is not reachable, and with no network the browser's
// background connections must be switched off.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.STAKECALC_CHROMIUM ?? '/usr/bin/chromium';

export async function launchBrowser() {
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
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    await rm(profile, { recursive: true, force: true });
  };
  return browser;
}
