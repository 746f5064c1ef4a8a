// The chime's two switches in "Pendant la pause" reach config.json, and each
// "Écouter" plays the program's own sound, or says briefly that it could not.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { eventually, launchBrowser, screenshot, startServer, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

async function openSettings(viewport) {
  const server = await startServer({ config: withJob() });
  const page = await browser.page(viewport);
  await page.goto(server.url + '#reglages');
  const end = page.getByRole('switch', { name: 'Un son doux à la fin de la pause' });
  await end.waitFor();
  await eventually(async () => (await end.getAttribute('aria-checked')) === 'true', 'the switches drawn from the state');
  return { server, page };
}

const SOUNDS = [
  { key: 'son_fin', label: 'Un son doux à la fin de la pause', listen: 'Écouter le son de fin de pause', file: 'fin', initially: true },
  { key: 'son_debut', label: 'Un son quand la pause commence', listen: 'Écouter le son de début de pause', file: 'debut', initially: false },
];

test('both sound switches reach config.json; "Écouter" never flips them', async () => {
  const { server, page } = await openSettings();
  try {
    for (const s of SOUNDS) {
      const sw = page.getByRole('switch', { name: s.label });
      assert.equal(await sw.getAttribute('aria-checked'), String(s.initially), s.key);
      await sw.click();
      await eventually(() => server.config()[s.key] === !s.initially, s.key + ' flipped');
      // A click on the row's label works like a click on its switch.
      await page.getByText(s.label, { exact: true }).click();
      await eventually(() => server.config()[s.key] === s.initially, s.key + ' back');
      await page.getByRole('button', { name: s.listen }).click();
      await eventually(async () => (await page.locator('#flash').textContent()) === 'Enregistré', 'the last change saved');
      assert.equal(await sw.getAttribute('aria-checked'), String(s.initially), s.key + ' untouched by Écouter');
    }
    assert.equal(server.config().son_fin, true);
    assert.equal(server.config().son_debut, false);
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('"Écouter" fetches the program\'s sound: status 200, an audio type, WAV bytes', async () => {
  const { server, page } = await openSettings();
  try {
    for (const s of SOUNDS) {
      const [response] = await Promise.all([
        page.waitForResponse((r) => r.url().endsWith('/son/' + s.file + '.wav')),
        page.getByRole('button', { name: s.listen }).click(),
      ]);
      assert.equal(response.status(), 200, s.file);
      assert.match(response.headers()['content-type'], /^audio\//, s.file);
      const bytes = await response.body();
      assert.equal(bytes.subarray(0, 4).toString('latin1'), 'RIFF');
      assert.equal(bytes.subarray(8, 12).toString('latin1'), 'WAVE');
      // It plays to its end (under a second), and nothing says it failed.
      await eventually(async () => (await page.getByRole('button', { name: s.listen }).getAttribute('aria-busy')) === null, s.file + ' played to its end');
      assert.notEqual(await page.locator('#flash').textContent(), "Le son n'a pas pu être joué");
    }
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

// Nothing plays before a click: the page asks for no sound on its own.
test('no sound is fetched before a click', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  const asked = [];
  page.on('request', (r) => { if (r.url().includes('/son/')) asked.push(r.url()); });
  try {
    await page.goto(server.url + '#reglages');
    await page.getByRole('button', { name: SOUNDS[0].listen }).waitFor();
    // The page's first save round trip shows it has settled.
    await page.getByRole('switch', { name: 'Mode réunion' }).click();
    await eventually(() => server.config().mode_reunion === false, 'a save went through');
    assert.deepEqual(asked, []);
  } finally { server.stop(); await page.close(); }
});

test('a sound that cannot be played says so briefly, without an uncaught error', async () => {
  const { server, page } = await openSettings();
  try {
    await page.route('**/son/debut.wav', (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'introuvable' }));
    await page.getByRole('button', { name: SOUNDS[1].listen }).click();
    await eventually(async () => (await page.locator('#flash').textContent()) === "Le son n'a pas pu être joué", 'failure told');
    assert.equal(await page.locator('#flash').evaluate((e) => e.classList.contains('error')), true);
    // Not playing any more: the button is free again.
    assert.equal(await page.getByRole('button', { name: SOUNDS[1].listen }).getAttribute('aria-busy'), null);
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('screenshots of the section at 1280 × 880 and 420 × 800', async () => {
  for (const [width, height] of [[1280, 880], [420, 800]]) {
    const { server, page } = await openSettings({ width, height });
    try {
      await page.evaluate(() => { const h = [...document.querySelectorAll('h2')].find((e) => e.textContent === 'Pendant la pause'); window.scrollTo(0, h.getBoundingClientRect().top + window.scrollY - 24); });
      await screenshot(page, 'pendant-la-pause-' + width + 'x' + height);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true);
    } finally { server.stop(); await page.close(); }
  }
});
