// The learn tab in a real browser: questions, answers by key, corrections,
// discovery cards and the progress card.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { eventually, fr, landscapePNG, launchBrowser, startServer, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

async function openLearn(options = {}) {
  const server = await startServer(Object.assign({ config: withJob() }, options));
  const page = await browser.page(options.viewport);
  await page.goto(server.url + '#apprendre');
  return { server, page };
}
const question = (page) => page.locator('#qarea .qtext');
const answers = (page) => page.locator('#qarea .answer');

test('a question, an answer by key, the correction and the next question with Enter', async () => {
  const { server, page } = await openLearn();
  try {
    await question(page).waitFor();
    assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).getAttribute('aria-selected'), 'true');
    assert.equal(await page.locator('#prog').isVisible(), false, 'no progress card before the first answer');
    const n = await answers(page).count();
    assert.ok(n >= 2 && n <= 4, 'choices: ' + n);
    assert.deepEqual(await answers(page).locator('.key').allTextContents(), ['1', '2', '3', '4'].slice(0, n));
    const first = await question(page).textContent();

    let result;
    page.on('response', async (r) => { if (r.url().endsWith('/api/apprendre/reponse')) result = await r.json(); });
    await page.keyboard.press('b');
    await eventually(() => result && page.locator('#feedback .fb-title').isVisible(), 'correction shown');
    assert.equal(await answers(page).nth(result.bonne).evaluate((b) => b.classList.contains('right')), true);
    for (let i = 0; i < n; i++) assert.equal(await answers(page).nth(i).isDisabled(), true);
    const title = await page.locator('#feedback .fb-title').textContent();
    const text = await page.locator('#feedback .fb-text').textContent();
    if (result.juste) {
      assert.equal(title, fr('Exactement !'), 'first right answer of the page');
      assert.equal(text, fr(result.explication));
    } else {
      assert.equal(title, 'Pas tout à fait…');
      assert.equal(await answers(page).nth(1).evaluate((b) => b.classList.contains('wrong')), true);
      const right = await answers(page).nth(result.bonne).locator('span').nth(1).textContent();
      assert.equal(text, fr("C'était « " + right + ' ». ' + result.explication));
    }
    // The progress card appears with the first answer.
    await eventually(() => page.locator('#prog').isVisible(), 'progress card');
    assert.equal(await page.locator('#prog .figs .fig').nth(1).locator('b').textContent(), (result.juste ? '1' : '0') + ' / 1');
    assert.match(await page.locator('#prog .bar-line').textContent(), /^\d+ points · encore \d+ pour le niveau \d+$/);
    // Further keys do nothing once answered.
    await page.keyboard.press('1');
    assert.equal(await page.locator('#prog .figs .fig').nth(1).locator('b').textContent(), (result.juste ? '1' : '0') + ' / 1');

    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Question suivante');
    await page.keyboard.press('Enter');
    await eventually(async () => (await page.locator('#feedback').textContent()) === '', 'next question');
    assert.equal(await answers(page).first().isEnabled(), true);
    assert.match(await page.locator('#qarea .qlabel').textContent(), new RegExp('  ·  ' + (result.juste ? 1 : 0) + ' / 1$'));
    assert.ok(first.length > 0);
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('right answers cycle through the three titles', async () => {
  const { server, page } = await openLearn();
  try {
    const titles = ['Bonne réponse !', 'Exactement !', 'Bien vu !'].map(fr);
    let right = 0;
    for (let round = 0; round < 40 && right < 3; round++) {
      await answers(page).first().waitFor();
      const done = page.waitForResponse((r) => r.url().endsWith('/api/apprendre/reponse'));
      await page.keyboard.press('1');
      const res = await (await done).json();
      const title = page.locator('#feedback .fb-title');
      await title.waitFor();
      if (res.juste) {
        right++;
        assert.equal(await title.textContent(), titles[right % 3]);
      }
      await page.keyboard.press('Enter');
      await eventually(async () => (await page.locator('#feedback').textContent()) === '', 'next question');
    }
    assert.equal(right, 3, 'three right answers in 40 questions');
  } finally { server.stop(); await page.close(); }
});

test('a correction with a picture shows it whole with its caption and credit', async () => {
  const { server, page } = await openLearn();
  try {
    // The answer is given a picture on its way, one that loads and then one that does not.
    const picture = landscapePNG(400, 300, [40, 60, 100], [240, 190, 130], [30, 40, 50]);
    await page.route('**/illustrations/essai.jpg', (route) => route.fulfill({ body: picture, contentType: 'image/png' }));
    let url = 'illustrations/essai.jpg';
    await page.route('**/api/apprendre/reponse', async (route) => {
      const real = await route.fetch();
      const json = await real.json();
      json.image = { url, legende: 'Le lac au soir', credit: 'Dessin : Kalmeo' };
      await route.fulfill({ response: real, json });
    });
    await answers(page).first().waitFor();
    await page.keyboard.press('1');
    const img = page.locator('#feedback figure img');
    await img.waitFor();
    assert.equal(await img.getAttribute('alt'), 'Le lac au soir');
    assert.equal(await page.locator('#feedback figcaption').evaluate((f) => f.firstChild.textContent), 'Le lac au soir');
    assert.equal(await page.locator('#feedback figcaption small').textContent(), fr('Dessin : Kalmeo'));
    await eventually(() => img.evaluate((i) => i.complete && i.naturalWidth > 0), 'picture loaded');
    assert.equal(Math.round((await img.boundingBox()).height), 240);
    assert.equal(await img.evaluate((i) => getComputedStyle(i).objectFit), 'contain');

    url = 'illustrations/absente.jpg';
    await page.keyboard.press('Enter');
    await eventually(async () => (await page.locator('#feedback').textContent()) === '', 'next question');
    await page.keyboard.press('1');
    await page.locator('#feedback .fb-text').waitFor();
    await eventually(async () => (await page.locator('#feedback figure').count()) === 0, 'a missing picture leaves no empty frame');
    assert.equal(await page.locator('#feedback .fb-text').isVisible(), true);
  } finally { server.stop(); await page.close(); }
});

test('an answer the program no longer knows brings a new question, counters unchanged', async () => {
  const { server, page } = await openLearn();
  try {
    await answers(page).first().waitFor();
    const before = await question(page).textContent();
    await page.route('**/api/apprendre/reponse', (route) => route.fulfill({ status: 410, body: 'question expirée' }));
    const asked = page.waitForResponse((r) => r.url().includes('/api/apprendre/question'));
    await page.keyboard.press('1');
    await asked;
    await eventually(async () => (await answers(page).count()) > 0 && (await page.locator('#feedback').textContent()) === '', 'new question');
    assert.doesNotMatch(await page.locator('#qarea .qlabel').textContent(), /\//, 'no answer counted');
    assert.equal(await page.locator('#prog').isVisible(), false);
    assert.ok(before.length > 0);
  } finally { server.stop(); await page.close(); }
});

test('answer keys: only existing choices, never with Ctrl, Alt or Meta', async () => {
  const { server, page } = await openLearn();
  try {
    // A question with three choices, as the page may receive.
    await page.route('**/api/apprendre/question*', async (route) => {
      const real = await route.fetch();
      const json = await real.json();
      json.choix = json.choix.slice(0, 3);
      await route.fulfill({ response: real, json });
    });
    const sent = [];
    page.on('request', (r) => { if (r.url().endsWith('/api/apprendre/reponse')) sent.push(JSON.parse(r.postData())); });
    await page.reload();
    await answers(page).first().waitFor();
    assert.equal(await answers(page).count(), 3);
    for (const key of ['d', '4', 'Control+2', 'Alt+2', 'Meta+2']) await page.keyboard.press(key);
    // Keys are taken in their order and one answer ends the question: had any of
    // those answered, its answer would be the one sent, not C's.
    await page.keyboard.press('C');
    await eventually(() => sent.length === 1, 'upper-case C answers');
    assert.equal(sent[0].choix, 2);
    await page.locator('#feedback .fb-title').waitFor();
    assert.equal(sent.length, 1);
  } finally { server.stop(); await page.close(); }
});

test('theme chips choose the theme, remembered across a reload', async () => {
  const { server, page } = await openLearn();
  try {
    await answers(page).first().waitFor();
    const chips = page.locator('#chips .chip');
    assert.equal(await chips.first().textContent(), 'Tous mes thèmes');
    assert.equal(await chips.first().getAttribute('aria-pressed'), 'true');
    const labels = await chips.allTextContents();
    assert.ok(labels.every((l) => !l.includes(' (')), 'labels cut before a parenthesis');
    const code = page.getByRole('button', { name: 'Code', exact: true });
    const asked = page.waitForResponse((r) => r.url().endsWith('/api/apprendre/question?theme=code'));
    await code.click();
    await asked;
    assert.equal(await code.getAttribute('aria-pressed'), 'true');
    // Most code questions carry a snippet: shown as received, scrolling sideways.
    for (let i = 0; i < 8 && !(await page.locator('#qarea pre.code').isVisible()); i++) {
      await page.keyboard.press('1');
      await page.getByRole('button', { name: 'Question suivante' }).click();
      await eventually(async () => (await page.locator('#feedback').textContent()) === '', 'next code question');
    }
    assert.equal(await page.locator('#qarea pre.code').evaluate((p) => getComputedStyle(p).whiteSpace), 'pre');
    await page.reload();
    await page.getByRole('button', { name: 'Code', exact: true }).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Code', exact: true }).getAttribute('aria-pressed'), 'true');
  } finally { server.stop(); await page.close(); }
});

test('no quiz theme on: the quiz area says what to do', async () => {
  const off = { culture: false, sante: false, afrique: false, pays: false, metier: false, numerique: false, informatique: false, code: false };
  const { server, page } = await openLearn({ config: withJob({ themes_quiz: off }) });
  try {
    await eventually(async () => (await page.locator('#qarea').textContent()) === fr('Aucune question disponible : active au moins un thème du quiz dans les réglages.'), 'no question message');
  } finally { server.stop(); await page.close(); }
});

test('discovery cards wrap around both ways', async () => {
  const { server, page } = await openLearn();
  try {
    const pos = page.locator('#disc .pos');
    await pos.waitFor();
    const total = Number((await pos.textContent()).split(' / ')[1]);
    assert.ok(total > 1);
    assert.equal(await pos.textContent(), '1 / ' + total);
    const first = await page.locator('#disc .disc-text').textContent();
    await page.getByRole('button', { name: '‹ Précédente' }).click();
    assert.equal(await pos.textContent(), total + ' / ' + total);
    await page.getByRole('button', { name: 'Suivante ›' }).click();
    assert.equal(await pos.textContent(), '1 / ' + total);
    assert.equal(await page.locator('#disc .disc-text').textContent(), first);
    await page.getByRole('button', { name: 'Suivante ›' }).click();
    assert.equal(await pos.textContent(), '2 / ' + total);
  } finally { server.stop(); await page.close(); }
});

test('the progress card from the stored progress: level, figures and badge dates', async () => {
  const progress = { xp: 130, reponses: 14, bonnes: 11, bonnes_par_theme: { culture: 11 }, bonnes_difficiles: 0, serie: 3, meilleure_serie: 3, dernier_jour: '2099-01-01', defis_gagnes: 2, badges: { premiere: '2024-03-05', dix: '2024-03-09' } };
  const { server, page } = await openLearn({ files: { 'progression.json': JSON.stringify(progress) } });
  try {
    await page.locator('#prog').waitFor();
    const badge = page.locator('#prog .badge.won').first();
    assert.equal(await badge.textContent(), 'Premier pas');
    await badge.focus();
    assert.equal(await page.locator('#prog .badge-tip').textContent(), fr('Premier pas : Une première bonne réponse · obtenu le 05/03/2024'));
    assert.ok(await page.locator('#prog .badge:not(.won)').count() > 0, 'badges still to earn are outlined');
    assert.deepEqual(await page.locator('#prog .fig span').allTextContents(), ['jours de suite', 'bonnes réponses', 'défis gagnés']);
    assert.deepEqual(await page.locator('#prog .fig b').allTextContents().then((t) => t.slice(1)), ['11 / 14', '2']);
    assert.match(await page.locator('#prog h3').textContent(), /^Niveau \d+$/);
  } finally { server.stop(); await page.close(); }
});

test('badges say whether they are earned and show their hint on focus and on a tap', async () => {
  const progress = { xp: 130, reponses: 14, bonnes: 11, bonnes_par_theme: { culture: 11 }, bonnes_difficiles: 0, serie: 3, meilleure_serie: 3, dernier_jour: '2099-01-01', defis_gagnes: 2, badges: { premiere: '2024-03-05' } };
  const { server, page } = await openLearn({ files: { 'progression.json': JSON.stringify(progress) } });
  try {
    await page.locator('#prog').waitFor();
    const won = page.getByRole('button', { name: 'Premier pas', exact: true });
    const description = (b) => b.evaluate((e) => e.getAttribute('aria-describedby').split(' ').map((id) => document.getElementById(id).textContent).join(' '));
    assert.equal(await description(won), 'Obtenu. Une première bonne réponse · obtenu le 05/03/2024');
    const other = page.locator('#prog .badge:not(.won)').first();
    assert.match(await description(other), /^Pas encore obtenu\. \S/);
    await won.focus();
    assert.equal(await page.locator('#prog .badge-tip').textContent(), fr('Premier pas : Une première bonne réponse · obtenu le 05/03/2024'));
    await other.dispatchEvent('click');
    const name = await other.textContent();
    assert.ok((await page.locator('#prog .badge-tip').textContent()).startsWith(name + '\u00a0: '));
    // Quotation marks in hints keep their no-break spaces.
    const quoted = await page.locator('#prog .badge').evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-describedby').split(' ')[1]).map((id) => document.getElementById(id).textContent).filter((t) => t.includes('«')));
    assert.ok(quoted.length > 0, 'a hint with quotation marks');
    for (const q of quoted) assert.doesNotMatch(q, /« | »/, q);
  } finally { server.stop(); await page.close(); }
});
