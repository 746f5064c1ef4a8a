// The "Mon rythme" tab over a seeded journal: the bars and the sentence at two
// sizes, the 30-day span, the poll that redraws only what changed, erasing, and
// a server that does not answer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { NBSP, dayBefore, eventually, fr, launchBrowser, screenshot, seededJournal, startServer, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// French number typography: a number never leaves its unit.
const TODAY = fr("Aujourd'hui : 4_pauses, 19_min de repos, 3_h_10 d'écran ; ta plus longue période sans pause : 1_h_25.").replace(/_/g, NBSP);

async function openRhythm(page, server) {
  await page.goto(server.url + '#rythme');
  await page.locator('#rhythm-chart svg').waitFor();
}

// The segments of one day's bar, bottom up, with their heights and tops.
const segments = (page, date) => page.locator('#rhythm-chart g[data-jour="' + date + '"] rect').evaluateAll((rects) =>
  rects.map((r) => ({ kind: r.getAttribute('class'), y: Number(r.getAttribute('y')), h: Number(r.getAttribute('height')) })));
// The rows of the table that screen readers read instead of the chart.
const tableRows = (page) => page.locator('#rhythm-chart table tbody tr').evaluateAll((rows) =>
  rows.map((r) => [...r.children].map((c) => c.textContent)));

test('a seeded journal: the bars, the sentence and the runs at 1280 × 880 and 420 × 800', async () => {
  const server = await startServer({ config: withJob(), files: { 'rythme.json': JSON.stringify(seededJournal()) } });
  try {
    for (const [width, height] of [[1280, 880], [420, 800]]) {
      const page = await browser.page({ width, height });
      try {
        await openRhythm(page, server);
        assert.equal(await page.getByRole('tab', { name: 'Mon rythme' }).getAttribute('aria-selected'), 'true');
        assert.equal(await page.locator('#rhythm-today').textContent(), TODAY);

        // Today: 4 taken at the bottom, 1 skipped, 2 postponed on top, each as tall as its count.
        const today = await segments(page, dayBefore(0));
        const bars = today.filter((s) => ['taken', 'skipped', 'postponed'].includes(s.kind));
        assert.deepEqual(bars.map((s) => s.kind), ['taken', 'skipped', 'postponed']);
        const unit = (bars[0].h + 1.5) / 4;
        assert.ok(unit > 5, 'a break is a visible step: ' + unit);
        assert.ok(Math.abs(bars[1].h + 1.5 - unit) < 0.2 && Math.abs(bars[2].h + 1.5 - 2 * unit) < 0.2, JSON.stringify(bars));
        assert.ok(bars[0].y > bars[1].y && bars[1].y > bars[2].y, 'stacked bottom up');
        // Three days ago: the emergency exit counts with the skipped breaks.
        const skipped = (await segments(page, dayBefore(3))).find((s) => s.kind === 'skipped');
        assert.ok(Math.abs(skipped.h + 1.5 - 3 * unit) < 0.2, JSON.stringify(skipped));
        // The missing day is a flat mark, with no time bars.
        assert.deepEqual((await segments(page, dayBefore(4))).map((s) => s.kind), ['none']);
        // Minutes at the screen on one scale: yesterday's 300 against today's 190.
        const screen = async (back) => (await segments(page, dayBefore(back))).find((s) => s.kind === 'screen').h;
        assert.ok(Math.abs(await screen(1) / await screen(0) - 300 / 190) < 0.02);

        const rows = await tableRows(page);
        assert.equal(rows.length, 7);
        assert.deepEqual(rows[6].slice(1), ['4', '1', '2', '19' + NBSP + 'min', '3' + NBSP + 'h' + NBSP + '10']);
        assert.deepEqual(rows[3].slice(1), ['1', '3', '3', '5' + NBSP + 'min', '6' + NBSP + 'h' + NBSP + '40']);
        assert.deepEqual(rows[2].slice(1), ['0', '0', '0', '0' + NBSP + 'min', '0' + NBSP + 'min']);

        const runs = await page.locator('#rhythm-runs .fig b').allTextContents();
        assert.deepEqual(runs, ['3', '6'], 'current run and best run');
        assert.equal(await page.getByText("Aujourd'hui compte déjà comme une bonne journée.").isVisible(), true);
        assert.equal(await page.getByText(fr("Tout reste sur cet ordinateur : ton historique n'est envoyé nulle part.")).isVisible(), true);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true, 'no sideways scroll');
        await screenshot(page, 'rythme-' + width + 'x' + height);
        assert.deepEqual(page.errors || [], []);
      } finally { await page.close(); }
    }
  } finally { server.stop(); }
});

test('the 30-day span shows the older days, and is remembered', async () => {
  const server = await startServer({ config: withJob(), files: { 'rythme.json': JSON.stringify(seededJournal()) } });
  const page = await browser.page({ width: 1280, height: 880 });
  try {
    await openRhythm(page, server);
    assert.equal(await page.locator('#rhythm-chart g[data-jour="' + dayBefore(20) + '"]').count(), 0);
    await page.getByRole('button', { name: '30 jours' }).click();
    assert.equal(await page.getByRole('button', { name: '30 jours' }).getAttribute('aria-pressed'), 'true');
    await eventually(async () => (await tableRows(page)).length === 30, '30 rows');
    const rows = await tableRows(page);
    assert.deepEqual(rows[9].slice(1, 4), ['7', '2', '1'], 'twenty days ago');
    assert.equal((await segments(page, dayBefore(20))).filter((s) => s.kind === 'taken').length, 1);
    assert.equal(await page.locator('#h-span').textContent(), 'Sur 30 jours');
    await screenshot(page, 'rythme-30-jours-1280x880');

    await page.reload();
    await eventually(async () => (await tableRows(page)).length === 30, 'the span chosen stays after a reload');
    await page.getByRole('button', { name: '7 jours' }).click();
    await eventually(async () => (await tableRows(page)).length === 7, 'back to 7 rows');
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('the poll redraws the chart only when the journal changed', async () => {
  const server = await startServer({ config: withJob(), files: { 'rythme.json': JSON.stringify(seededJournal()) } });
  const page = await browser.page({ width: 1280, height: 880 });
  try {
    await openRhythm(page, server);
    await page.evaluate(() => { window.firstChart = document.querySelector('#rhythm-chart svg'); });
    let polls = 0;
    page.on('response', (r) => { if (r.url().includes('/api/rythme?jours=7')) polls++; });
    await eventually(() => polls >= 2, 'two polls', 15000);
    assert.equal(await page.evaluate(() => document.querySelector('#rhythm-chart svg') === window.firstChart), true, 'the same chart after unchanged polls');

    const journal = seededJournal();
    journal.jours[dayBefore(0)].pauses_terminees = 5;
    fs.writeFileSync(path.join(server.dir, 'rythme.json'), JSON.stringify(journal));
    await eventually(async () => (await page.locator('#rhythm-today b').first().textContent()) === '5' + NBSP + 'pauses', 'the new figure', 15000);
    assert.equal((await tableRows(page))[6][1], '5');
  } finally { server.stop(); await page.close(); }
});

test('erasing the history asks for a confirmation, then empties the journal', async () => {
  const server = await startServer({ config: withJob(), files: { 'rythme.json': JSON.stringify(seededJournal()) } });
  const page = await browser.page({ width: 1280, height: 880 });
  const stored = () => JSON.parse(fs.readFileSync(path.join(server.dir, 'rythme.json'), 'utf8'));
  try {
    await openRhythm(page, server);
    // A refusal keeps everything and says why.
    await page.route('**/api/rythme', (route) => route.request().method() === 'DELETE'
      ? route.fulfill({ status: 500, contentType: 'text/plain; charset=utf-8', body: 'le fichier rythme.json est occupé' }) : route.continue());
    const erase = page.locator('#rhythm-erase');
    await erase.click();
    assert.equal(await erase.textContent(), "Confirmer l'effacement");
    assert.deepEqual(stored(), seededJournal(), 'one click erases nothing');
    await erase.click();
    await eventually(async () => (await page.locator('#flash').textContent()) === fr("Échec de l'effacement : le fichier rythme.json est occupé"), 'failure told');
    assert.equal(await erase.textContent(), 'Effacer mon historique');
    assert.equal(await page.locator('#rhythm-today').textContent(), TODAY);
    await page.unroute('**/api/rythme');

    await erase.click();
    await erase.click();
    await eventually(async () => (await page.locator('#flash').textContent()) === 'Historique effacé', 'erased');
    assert.deepEqual(stored(), { jours: {} });
    await eventually(async () => (await page.locator('#rhythm-today').textContent()) === fr("Aujourd'hui : rien n'est encore compté."), 'empty today');
    assert.deepEqual(await page.locator('#rhythm-runs .fig b').allTextContents(), ['0', '0']);
    assert.equal(await page.locator('#rhythm-chart rect.taken').count(), 0);
    assert.equal(await page.locator('#rhythm-chart rect.none').count(), 7);
    assert.equal(await erase.textContent(), 'Effacer mon historique');
  } finally { server.stop(); await page.close(); }
});

test('the third tab: reached by the arrow keys, in its width down to 380 px, and without an answer it says so', async () => {
  const server = await startServer({ config: withJob(), files: { 'rythme.json': JSON.stringify(seededJournal()) } });
  const page = await browser.page({ width: 420, height: 800 });
  try {
    await page.goto(server.url + '#reglages');
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    assert.deepEqual(await page.getByRole('tab').allTextContents(), ['Apprendre', 'Réglages', 'Mon rythme']);
    await page.getByRole('tab', { name: 'Réglages' }).focus();
    await page.keyboard.press('ArrowRight');
    await page.locator('#rhythm-chart svg').waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Mon rythme');
    // The address names the tab shown, so the tray entry's fragment always changes it.
    assert.equal(await page.evaluate(() => window.location.hash), '#rythme');
    await page.getByRole('tab', { name: 'Apprendre' }).click();
    assert.equal(await page.evaluate(() => window.location.hash), '#apprendre');
    await page.evaluate(() => { window.location.hash = '#rythme'; });
    await eventually(async () => (await page.getByRole('tab', { name: 'Mon rythme' }).getAttribute('aria-selected')) === 'true', 'back on the rhythm tab');
    for (const width of [380, 700, 1100]) {
      await page.setViewportSize({ width, height: 800 });
      await eventually(() => page.evaluate(() => document.querySelector('#rhythm-chart svg').getAttribute('width') == Math.floor(document.querySelector('#rhythm-chart').clientWidth)), 'chart in its width at ' + width);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true, 'no sideways scroll at ' + width);
      const tabsTall = await page.getByRole('tab', { name: 'Mon rythme' }).evaluate((t) => t.getBoundingClientRect().height);
      assert.ok(tabsTall < 40, 'the tab names stay on one line at ' + width + ': ' + tabsTall);
    }

    // A fresh page that cannot reach the journal: it says so, and tries again when asked.
    const fresh = await browser.page({ width: 420, height: 800 });
    try {
      await fresh.route('**/api/rythme?*', (route) => route.abort());
      await fresh.goto(server.url + '#rythme');
      await fresh.getByText(fr("Kalmeo ne répond plus : ton rythme s'affichera dès qu'il répondra.")).waitFor();
      await fresh.unroute('**/api/rythme?*');
      await fresh.locator('#rhythm-chart').getByRole('button', { name: 'Réessayer' }).click();
      await fresh.locator('#rhythm-chart svg').waitFor();
      assert.equal(await fresh.locator('#rhythm-today').textContent(), TODAY);
    } finally { await fresh.close(); }
  } finally { server.stop(); await page.close(); }
});
