// The settings tab in a real browser: every kind of control reaches config.json.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { eventually, fr, landscapePNG, launchBrowser, pollTakenIn, startServer, tempDir, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

async function openSettings(options = {}) {
  const server = await startServer(Object.assign({ config: withJob() }, options));
  const page = await browser.page(options.viewport);
  await page.goto(server.url + '#reglages');
  await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
  // The controls exist before the first state arrives: wait until they show it.
  const length = page.getByRole('spinbutton', { name: 'Durée de la pause', exact: true });
  await eventually(async () => (await length.inputValue()) !== '', 'the settings drawn from the state');
  return { server, page };
}

const flashText = (page) => page.locator('#flash').textContent();

test('switches, radio rows, selectors and theme switches reach config.json', async () => {
  const { server, page } = await openSettings();
  try {
    await page.getByRole('switch', { name: 'Mode réunion' }).click();
    await eventually(() => server.config().mode_reunion === false, 'mode_reunion off');
    assert.equal(await page.getByRole('switch', { name: 'Mode réunion' }).getAttribute('aria-checked'), 'false');
    await eventually(async () => (await flashText(page)) === 'Enregistré', 'flash Enregistré');

    // A click on the row's label works like a click on its switch.
    await page.getByText('Kalmeo, le personnage', { exact: true }).click();
    await eventually(() => server.config().personnage === false, 'personnage off');

    // Waiting for a pause in typing: on by default, saved with the other keys.
    const typing = page.getByRole('switch', { name: 'Attendre une pause dans la frappe' });
    assert.equal(await typing.getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByText(fr("La pause commence dès que tu t'arrêtes d'écrire, au plus tard 45\u00a0s après l'heure.")).isVisible(), true);
    await typing.click();
    await eventually(() => server.config().pause_naturelle === false, 'pause_naturelle off');

    await page.getByRole('radio', { name: 'Ciel animé' }).click();
    await eventually(() => server.config().fond === 'ciel', 'fond ciel');

    // Arrow keys move the selection and the focus, wrapping around.
    const quizNon = page.getByRole('radio', { name: 'Désactivé' });
    await quizNon.click();
    await eventually(() => server.config().quiz === 'non', 'quiz non');
    assert.equal(await page.getByRole('heading', { name: 'Thèmes du quiz' }).isVisible(), false);
    await page.keyboard.press('ArrowUp');
    await eventually(() => server.config().quiz === 'passer', 'quiz wraps to passer');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-checked')), 'true');
    assert.match(await page.evaluate(() => document.activeElement.textContent), /Pour passer la pause/);
    await page.keyboard.press('ArrowRight');
    await eventually(() => server.config().quiz === 'non', 'quiz wraps to non');
    await page.keyboard.press('ArrowDown');
    await eventually(() => server.config().quiz === 'pause', 'quiz pause');
    assert.equal(await page.getByRole('heading', { name: 'Thèmes du quiz' }).isVisible(), true);

    await page.getByRole('combobox', { name: 'Pays' }).selectOption('SN');
    await eventually(() => server.config().pays === 'SN', 'pays SN');

    await page.getByRole('switch', { name: 'Afrique' }).click();
    await eventually(() => server.config().themes_quiz.afrique === false, 'quiz theme afrique off');
    await page.getByRole('switch', { name: 'Proverbes' }).click();
    await eventually(() => server.config().themes.proverbes === false, 'card theme proverbes off');
    await page.getByRole('switch', { name: 'Vérifier les mises à jour' }).click();
    await eventually(() => server.config().verifier_mises_a_jour === false, 'update checks off');

    // Autostart lives with the host, not in the file.
    await page.getByRole('switch', { name: 'Lancer au démarrage' }).click();
    await eventually(() => server.said('démarrage automatique : oui'), 'autostart asked of the host');
    await eventually(async () => (await page.getByRole('switch', { name: 'Lancer au démarrage' }).getAttribute('aria-checked')) === 'true', 'autostart switch on');
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('steppers land on multiples of their step, clamp, and keep the interval ordered', async () => {
  const { server, page } = await openSettings({ config: withJob({ intervalle_min_minutes: 27, intervalle_max_minutes: 60, duree_pause_minutes: 5 }) });
  try {
    const plus = (name) => page.getByRole('button', { name: fr(name + ' : plus'), exact: true });
    const minus = (name) => page.getByRole('button', { name: fr(name + ' : moins'), exact: true });
    const box = (name) => page.getByRole('spinbutton', { name, exact: true });
    const type = async (name, text) => { await box(name).fill(text); await box(name).press('Enter'); };

    await plus('Intervalle minimum').click();
    await eventually(() => server.config().intervalle_min_minutes === 30, '27 + 5 gives 30');
    await minus('Intervalle minimum').click();
    await minus('Intervalle minimum').click();
    await eventually(() => server.config().intervalle_min_minutes === 20, '30 − 5 − 5 gives 20');

    await type('Intervalle minimum', '478');
    await plus('Intervalle minimum').click();
    await eventually(() => { const c = server.config(); return c.intervalle_min_minutes === 480 && c.intervalle_max_minutes === 480; }, 'raising the minimum raises the maximum');
    await plus('Intervalle maximum').click();
    assert.equal(await box('Intervalle maximum').inputValue(), '480');

    await type('Intervalle maximum', '10');
    await eventually(() => { const c = server.config(); return c.intervalle_min_minutes === 10 && c.intervalle_max_minutes === 10; }, 'lowering the maximum lowers the minimum');

    await type('Durée de la pause', '12,5');
    await eventually(() => server.config().duree_pause_minutes === 13, '12,5 stores 13');
    await type('Durée de la pause', 'douze');
    assert.equal(await box('Durée de la pause').inputValue(), '13');
    await type('Durée de la pause', '500');
    await eventually(() => server.config().duree_pause_minutes === 60, 'clamped to 60');

    await type('Prévenir avant', '-20');
    await eventually(() => server.config().avertissement_secondes === 0, 'clamped to 0');
    await plus('Prévenir avant').click();
    await plus('Prévenir avant').click();
    await eventually(() => server.config().avertissement_secondes === 30, 'steps of 15 s');
    await minus('Prévenir avant').click();
    await minus('Prévenir avant').click();
    await minus('Prévenir avant').click();
    await eventually(() => server.config().avertissement_secondes === 0, 'never below 0');
    assert.equal(await box('Prévenir avant').inputValue(), '0');
  } finally { server.stop(); await page.close(); }
});

test('choosing a job sets its themes and says so', async () => {
  const { server, page } = await openSettings({ config: {} });
  try {
    const job = page.getByRole('combobox', { name: 'Métier' });
    await job.selectOption('informatique');
    await eventually(() => { const c = server.config(); return c.metier === 'informatique' && c.themes_quiz.informatique && c.themes_quiz.code && c.themes_quiz.metier; }, 'technical job turns on its themes');
    await eventually(async () => (await flashText(page)) === 'Informatique et Code activés', 'technical job flash');
    assert.equal(await page.getByText("Questions d'informatique et de code").isVisible(), true);

    await job.selectOption('compta');
    await eventually(() => { const c = server.config(); return c.metier === 'compta' && !c.themes_quiz.informatique && !c.themes_quiz.code && c.themes_quiz.metier; }, 'other job turns technical themes off');
    await eventually(async () => (await flashText(page)) === 'Thèmes adaptés à ton métier', 'job flash');
  } finally { server.stop(); await page.close(); }
});

test('a new message switches the personal theme on; its button removes it', async () => {
  const { server, page } = await openSettings({ config: withJob({ themes: { perso: false } }) });
  try {
    assert.equal(await page.getByRole('switch', { name: 'Mes messages' }).getAttribute('aria-checked'), 'false');
    const input = page.getByPlaceholder('Une phrase qui te motive…');
    await input.fill('  Respire, <b>tout</b> va bien  ');
    await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
    await eventually(() => { const c = server.config(); return c.themes.perso === true && c.mes_messages.length === 1; }, 'message saved with perso on');
    assert.deepEqual(server.config().mes_messages, ['Respire, <b>tout</b> va bien']);
    // Shown as text, never as markup.
    assert.equal(await page.locator('.msgs li span').textContent(), 'Respire, <b>tout</b> va bien');
    assert.equal(await page.locator('.msgs b').count(), 0);
    await eventually(async () => (await page.getByRole('switch', { name: 'Mes messages' }).getAttribute('aria-checked')) === 'true', 'perso switch on');
    await eventually(() => page.getByText('1 message à toi').isVisible(), 'perso count hint');

    await input.fill('Bois un verre d’eau');
    await input.press('Enter');
    await eventually(() => server.config().mes_messages.length === 2, 'second message');
    await page.getByRole('button', { name: 'Supprimer «\u00a0Respire, <b>tout</b> va bien\u00a0»' }).click();
    await eventually(() => JSON.stringify(server.config().mes_messages) === JSON.stringify(['Bois un verre d’eau']), 'first message removed');
  } finally { server.stop(); await page.close(); }
});

test('pictures: two uploads and a refused file, then a deletion', async () => {
  const { server, page } = await openSettings({ config: withJob({ fond: 'images' }) });
  const dir = tempDir();
  try {
    await eventually(() => page.getByText(fr("Aucune image pour l'instant : en attendant, Kalmeo montre le paysage")).isVisible(), 'empty gallery hint');
    const files = [
      path.join(dir, 'soir.png'), path.join(dir, 'notes.txt'), path.join(dir, 'lagune.png'),
    ];
    fs.writeFileSync(files[0], landscapePNG(640, 360, [58, 66, 104], [233, 170, 120], [34, 38, 58]));
    fs.writeFileSync(files[1], 'pas une image');
    fs.writeFileSync(files[2], landscapePNG(640, 360, [36, 84, 110], [170, 214, 200], [22, 52, 60]));
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Ajouter…' }).click()]);
    assert.equal(chooser.isMultiple(), true);
    await chooser.setFiles(files);
    await eventually(async () => /^notes\.txt\u00a0: .+/.test(await flashText(page)), 'refused file named in the flash');
    const refusal = await flashText(page);
    assert.doesNotMatch(refusal, /^notes\.txt\u00a0: (erreur|Error)/);
    await eventually(async () => (await flashText(page)) === '2 images ajoutées', 'success told after the error');
    assert.equal(await page.getByRole('img', { name: /^Image de fond \d$/ }).count(), 2);
    await eventually(() => page.getByRole('img', { name: 'Image de fond 2' }).evaluate((img) => img.complete && img.naturalWidth > 0), 'thumbnail loaded');
    assert.equal(fs.readdirSync(path.join(server.dir, 'fonds')).filter((f) => f.endsWith('-mini.jpg')).length, 2);
    assert.equal(await page.getByRole('button', { name: 'Ajouter…' }).isEnabled(), true);

    await page.getByRole('img', { name: 'Image de fond 1' }).hover();
    await page.getByRole('button', { name: "Supprimer l'image 1" }).click();
    await eventually(async () => (await flashText(page)) === 'Image supprimée', 'deletion flash');
    assert.equal(await page.getByRole('img', { name: /^Image de fond \d$/ }).count(), 1);
    assert.equal(fs.readdirSync(path.join(server.dir, 'fonds')).filter((f) => f.endsWith('-mini.jpg')).length, 1);
    await eventually(() => page.getByText(fr('1 image · une est tirée au hasard à chaque pause')).isVisible(), 'count hint');
  } finally { server.stop(); await page.close(); fs.rmSync(dir, { recursive: true, force: true }); }
});

test('the 5-second poll neither moves nor resets a field being typed in', async () => {
  const { server, page } = await openSettings();
  try {
    const input = page.getByPlaceholder('Une phrase qui te motive…');
    await input.click();
    await page.keyboard.type('Une pause, ');
    const before = await input.boundingBox();
    const status = await page.locator('#status').textContent();
    // Something else changes the file meanwhile: the next poll must not touch the edit.
    await pollTakenIn(page, server, (cfg) => { cfg.mes_messages = ['Écrit ailleurs']; });
    await page.keyboard.type('puis on repart');
    assert.equal(await input.inputValue(), 'Une pause, puis on repart');
    assert.deepEqual(await input.boundingBox(), before);
    assert.equal(await input.evaluate((e) => e === document.activeElement), true);
    assert.ok(status.length > 0);
  } finally { server.stop(); await page.close(); }
});

test('keyboard only: visible focus, switches with Space, steppers with the arrow keys', async () => {
  const { server, page } = await openSettings();
  try {
    const meeting = page.getByRole('switch', { name: 'Mode réunion' });
    const reached = async () => meeting.evaluate((e) => e === document.activeElement);
    for (let i = 0; i < 40 && !(await reached()); i++) await page.keyboard.press('Tab');
    assert.equal(await reached(), true, 'the switch is reached with Tab');
    assert.equal(await meeting.evaluate((e) => getComputedStyle(e).outlineStyle), 'solid', 'focus ring shown');
    await page.keyboard.press('Space');
    await eventually(() => server.config().mode_reunion === false, 'Space toggles');
    await page.getByRole('spinbutton', { name: 'Durée de la pause', exact: true }).focus();
    await page.keyboard.press('ArrowUp');
    await eventually(() => server.config().duree_pause_minutes === 6, 'ArrowUp steps up');
  } finally { server.stop(); await page.close(); }
});

test('reduced motion drops the transitions', async () => {
  const { server, page } = await openSettings();
  try {
    const duration = () => page.getByRole('switch', { name: 'Mode réunion' }).evaluate((e) => getComputedStyle(e).transitionDuration);
    assert.notEqual(await duration(), '0s');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.equal(await duration(), '0s');
  } finally { server.stop(); await page.close(); }
});

// Values the file may hold beyond what the buttons reach: shown as they are (with a
// decimal comma), never lowered by "+" nor raised by "−".
const fileValues = [
  { name: 'interval minimum 1000, "+"', file: { intervalle_min_minutes: 1000, intervalle_max_minutes: 1200 }, field: 'Intervalle minimum', shown: '1000', button: 'plus', stored: { intervalle_min_minutes: 1000, intervalle_max_minutes: 1200 } },
  { name: 'interval maximum 1200, "+"', file: { intervalle_min_minutes: 1000, intervalle_max_minutes: 1200 }, field: 'Intervalle maximum', shown: '1200', button: 'plus', stored: { intervalle_min_minutes: 1000, intervalle_max_minutes: 1200 } },
  { name: 'interval maximum 1200, "−"', file: { intervalle_min_minutes: 30, intervalle_max_minutes: 1200 }, field: 'Intervalle maximum', shown: '1200', button: 'moins', stored: { intervalle_min_minutes: 30, intervalle_max_minutes: 480 } },
  { name: 'break of 0.5 min, "+"', file: { duree_pause_minutes: 0.5 }, field: 'Durée de la pause', shown: '0,5', button: 'plus', stored: { duree_pause_minutes: 1 } },
  { name: 'break of 0.5 min, "−"', file: { duree_pause_minutes: 0.5 }, field: 'Durée de la pause', shown: '0,5', button: 'moins', stored: { duree_pause_minutes: 0.5 } },
];
for (const row of fileValues) {
  test('a value from the file: ' + row.name, async () => {
    const { server, page } = await openSettings({ config: withJob(row.file) });
    try {
      const field = page.getByRole('spinbutton', { name: row.field, exact: true });
      assert.equal(await field.inputValue(), row.shown);
      await page.getByRole('button', { name: fr(row.field + ' : ' + row.button), exact: true }).click();
      // A later change is saved in any case: by then the first one is on disk too.
      await page.getByRole('switch', { name: 'Mode réunion' }).click();
      await eventually(() => server.config().mode_reunion === false, 'later change saved');
      const c = server.config();
      for (const [key, value] of Object.entries(row.stored)) assert.equal(c[key], value, key);
      assert.equal(await field.getAttribute('aria-valuenow'), String(row.stored[Object.keys(row.stored).find((k) => k.includes(row.field.includes('minimum') ? 'min_' : row.field.includes('maximum') ? 'max_' : 'duree'))]));
    } finally { server.stop(); await page.close(); }
  });
}

test('several refused files are all listed, with the server\'s reason for each', async () => {
  const { server, page } = await openSettings({ config: withJob({ fond: 'images' }) });
  const dir = tempDir();
  try {
    const files = ['notes.txt', 'lac.png', 'liste.csv', 'vide.gif'].map((f) => path.join(dir, f));
    fs.writeFileSync(files[0], 'pas une image');
    fs.writeFileSync(files[1], landscapePNG(640, 360, [58, 66, 104], [233, 170, 120], [34, 38, 58]));
    fs.writeFileSync(files[2], 'a;b;c');
    fs.writeFileSync(files[3], 'GIF89a');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Ajouter…' }).click()]);
    await chooser.setFiles(files);
    await eventually(async () => (await page.getByRole('button', { name: 'Ajouter…' }).isEnabled()) && (await page.locator('.refused li').count()) === 3, 'three refusals listed');
    const listed = await page.locator('.refused li').allTextContents();
    assert.deepEqual(listed.map((l) => l.split('\u00a0: ')[0]), ['notes.txt', 'liste.csv', 'vide.gif']);
    for (const l of listed) assert.match(l, /^[^:]+\u00a0: \S/, l);
    assert.equal(await page.getByRole('img', { name: /^Image de fond \d$/ }).count(), 1);
    await eventually(async () => (await page.locator('#flash').textContent()) === 'Image ajoutée', 'the success after the errors', 10000);
    // The next upload starts a new list.
    const [again] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Ajouter…' }).click()]);
    await again.setFiles([files[1]]);
    await eventually(async () => (await page.getByRole('img', { name: /^Image de fond \d$/ }).count()) === 2, 'second picture');
    assert.equal(await page.locator('.refused li').count(), 0);
  } finally { server.stop(); await page.close(); fs.rmSync(dir, { recursive: true, force: true }); }
});

test('hints: amounts in the money of the country, singular for one', async () => {
  const { server, page } = await openSettings({ config: withJob({ pays: 'SN' }) });
  try {
    const hints = await page.locator('.hint').allTextContents();
    assert.equal(hints.filter((h) => h.includes('{{')).length, 0, hints.join('\n'));
    assert.ok(hints.some((h) => h.includes('«\u00a050\u00a0000\u00a0FCFA placés')), 'the finance example in francs CFA');
    // A category and a theme with a single entry, as the state may bring.
    await page.route('**/api/state', async (route) => {
      const real = await route.fetch();
      const json = await real.json();
      json.categories[0].cards = 1;
      json.quiz_themes[0].cards = 1;
      json.metiers.liste.find((j) => j.id === 'bureau').questions = 1;
      await route.fulfill({ response: real, json });
    });
    await page.reload();
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    const again = await page.locator('.hint').allTextContents();
    assert.ok(again.some((h) => h.startsWith('1 carte\u00a0·') || h.startsWith('1 carte ·')), again.join('\n'));
    assert.ok(again.some((h) => h.startsWith('1 question ·')), again.join('\n'));
    assert.ok(again.includes('1 question sur ton métier, en plus des autres thèmes'), again.join('\n'));
    assert.equal(again.filter((h) => /^1 (cartes|questions)/.test(h)).length, 0);
  } finally { server.stop(); await page.close(); }
});
