// Shared pieces of the browser tests: a settings server over a temporary data
// directory (kalmeo-tool serve), Debian's chromium with a fresh profile, and small
// readers of the files the page changes.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
export const tool = process.env.KALMEO_TOOL || path.join(root, 'build/linux/kalmeo-tool');
export const captures = process.env.KALMEO_CAPTURES || path.join(root, 'build/linux/apercu-reglages');

export const NBSP = '\u00a0';
// The page's French typography: a no-break space before high punctuation.
export const fr = (s) => s.replace(/ ([:;?!»])/g, NBSP + '$1').replace(/« /g, '«' + NBSP);

export function tempDir(prefix = 'kalmeo-page-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Starts `kalmeo-tool serve` and resolves once it printed the panel's address.
export async function startServer({ copy = 'installee', config, files = {} } = {}) {
  const dir = tempDir();
  if (config) fs.writeFileSync(path.join(dir, 'config.json'), JSON.stringify(config, null, 2) + '\n');
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const child = spawn(tool, ['serve', '--dossier', dir, '--copie', copy], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = [];
  let buffer = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('serve printed no address: ' + lines.join('\n'))), 20000);
    child.on('exit', (code) => reject(new Error('serve exited with ' + code + ': ' + lines.join('\n'))));
    child.stderr.on('data', (d) => lines.push(String(d)));
    child.stdout.on('data', (d) => {
      buffer += d;
      let nl;
      while ((nl = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, nl);
        buffer = buffer.slice(nl + 1);
        lines.push(line);
        const m = /^Réglages : (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)$/.exec(line);
        if (m) { clearTimeout(timer); resolve(m[1]); }
      }
    });
  });
  return {
    dir, url, child, lines,
    said: (text) => lines.some((l) => l.includes(text)),
    config: () => JSON.parse(fs.readFileSync(path.join(dir, 'config.json'), 'utf8')),
    pause: () => child.kill('SIGSTOP'),
    resume: () => child.kill('SIGCONT'),
    stop: () => { child.kill('SIGCONT'); child.kill('SIGTERM'); fs.rmSync(dir, { recursive: true, force: true }); },
  };
}

// Waits until check() returns a truthy value; fails with the last value seen.
export async function eventually(check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try { last = await check(); if (last) return last; } catch (e) { last = e.message; }
    if (Date.now() > end) throw new Error('never happened: ' + what + ' (last: ' + JSON.stringify(last) + ')');
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Writes config.json behind the page's back, as another panel or the tray menu
// would, with "Mode réunion" turned the other way than the page shows it, and
// waits until the page shows the switch so: a poll of the state has then been
// taken in. change(cfg) may change more of the file in the same write.
export async function pollTakenIn(page, server, change = () => {}) {
  const meeting = page.getByRole('switch', { name: 'Mode réunion', exact: true, includeHidden: true });
  const shown = (await meeting.getAttribute('aria-checked')) === 'true';
  const cfg = fs.existsSync(path.join(server.dir, 'config.json')) ? server.config() : {};
  cfg.mode_reunion = !shown;
  change(cfg);
  fs.writeFileSync(path.join(server.dir, 'config.json'), JSON.stringify(cfg, null, 2) + '\n');
  await eventually(async () => (await meeting.getAttribute('aria-checked')) === String(!shown), 'a poll of the state reached the page', 20000);
}

export async function launchBrowser() {
  const profile = tempDir('kalmeo-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.KALMEO_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--no-first-run', '--disable-quic', '--disable-sync'],
    viewport: { width: 1280, height: 880 },
    locale: 'fr-FR',
  });
  return {
    context,
    async page(viewport) {
      const page = await context.newPage();
      if (viewport) await page.setViewportSize(viewport);
      page.on('pageerror', (e) => { page.errors = (page.errors || []).concat(e.message); });
      return page;
    },
    async close() { await context.close(); fs.rmSync(profile, { recursive: true, force: true }); },
  };
}

export async function screenshot(page, name) {
  fs.mkdirSync(captures, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: path.join(captures, name + '.png'), animations: 'disabled' });
}

// A small PNG picture: a soft evening sky over two hills, in the given tones.
export function landscapePNG(width, height, top, bottom, hill) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0;
    for (let x = 0; x < width; x++) {
      const t = y / height;
      let c = top.map((v, i) => Math.round(v + (bottom[i] - v) * t));
      const ridge = height * (0.62 + 0.08 * Math.sin(x / width * 5.5) + 0.04 * Math.sin(x / width * 13));
      if (y > ridge) c = hill.map((v) => Math.round(v * (1 - 0.3 * (y - ridge) / height)));
      const o = y * (width * 3 + 1) + 1 + x * 3;
      raw[o] = c[0]; raw[o + 1] = c[1]; raw[o + 2] = c[2];
    }
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8; ihdr[9] = 2; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return (c ^ 0xffffffff) >>> 0;
}

// The default configuration with a job chosen, so that the page does not turn to
// the job question on its first load.
export function withJob(extra = {}) {
  return Object.assign({ metier: 'bureau' }, extra);
}

// The local calendar date `back` days before today, as the journal names it; the
// server and this test share the machine's time zone.
export function dayBefore(back) {
  const d = new Date();
  d.setHours(12, 0, 0, 0);
  d.setDate(d.getDate() - back);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}
const journalDay = (figures) => Object.assign({ pauses_terminees: 0, pauses_passees: 0, sorties_urgence: 0, reports: 0, absences: 0, pauses_en_reunion: 0,
  repos_secondes: 0, minutes_actives: 0, plus_longue_periode_minutes: 0, reponses_quiz: 0, bonnes_reponses_quiz: 0 }, figures);

// Today, yesterday and the day before are good days (a run of 3); three days ago
// is not; four days ago is missing; ten to fifteen days ago are six good days in a
// row, the best run; twenty days ago shows only in the 30-day span.
export function seededJournal() {
  const jours = {};
  jours[dayBefore(20)] = journalDay({ pauses_terminees: 7, pauses_passees: 2, reports: 1, minutes_actives: 500, repos_secondes: 2100 });
  for (let b = 15; b >= 10; b--) jours[dayBefore(b)] = journalDay({ pauses_terminees: 3, minutes_actives: 240, repos_secondes: 900 });
  jours[dayBefore(6)] = journalDay({ pauses_terminees: 3, pauses_passees: 1, repos_secondes: 900, minutes_actives: 250 });
  jours[dayBefore(5)] = journalDay({ pauses_terminees: 6, reports: 1, repos_secondes: 1800, minutes_actives: 380 });
  jours[dayBefore(3)] = journalDay({ pauses_terminees: 1, pauses_passees: 2, sorties_urgence: 1, reports: 3, repos_secondes: 300, minutes_actives: 400 });
  jours[dayBefore(2)] = journalDay({ pauses_terminees: 4, pauses_passees: 2, repos_secondes: 1200, minutes_actives: 420 });
  jours[dayBefore(1)] = journalDay({ pauses_terminees: 5, reports: 1, repos_secondes: 1500, minutes_actives: 300 });
  jours[dayBefore(0)] = journalDay({ pauses_terminees: 4, pauses_passees: 1, reports: 2, repos_secondes: 1140, minutes_actives: 190, plus_longue_periode_minutes: 85 });
  return { jours };
}
