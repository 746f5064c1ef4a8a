// The page around the two tabs: setup assistant, update banner, tab choice,
// system rows, a server that stops answering, screenshots at two sizes.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { eventually, fr, launchBrowser, pollTakenIn, screenshot, startServer, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const noSidewaysScroll = (page) => page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth);

test('a copy that is not installed opens on the setup assistant', async () => {
  const server = await startServer({ copy: 'neuve', config: {} });
  const page = await browser.page({ width: 1280, height: 880 });
  try {
    await page.goto(server.url);
    await page.getByRole('heading', { name: 'Bienvenue dans Kalmeo' }).waitFor();
    assert.equal(await page.getByRole('tab', { name: 'Réglages' }).isVisible(), false, 'no tabs in setup mode');
    assert.equal(await page.getByRole('button', { name: 'Tester une pause' }).isVisible(), false);
    for (const line of ['Des pauses régulières, avec un décor au soleil le jour et sous la lune le soir',
      fr('Un quiz illustré pour apprendre à chaque pause : culture, santé, Afrique, ton pays et ton métier'),
      'Ta progression, tes badges, et un onglet pour apprendre quand tu veux']) {
      assert.equal(await page.getByText(line, { exact: true }).isVisible(), true, line);
    }
    assert.equal(await page.getByRole('switch', { name: 'Raccourci sur le Bureau' }).getAttribute('aria-checked'), 'true');
    await screenshot(page, 'assistant-1280x880');
    await page.setViewportSize({ width: 380, height: 760 });
    assert.equal(await noSidewaysScroll(page), true, 'assistant at 380 px');
    await page.setViewportSize({ width: 1280, height: 880 });

    // The job chosen in the assistant is saved like the settings one.
    await page.getByRole('combobox', { name: 'Ton métier' }).selectOption('enseignement');
    await eventually(() => server.config().metier === 'enseignement', 'job from the assistant');

    // Switches are only local; the tool refuses to install and the page says so.
    await page.getByRole('switch', { name: 'Lancer au démarrage' }).click();
    await page.getByRole('button', { name: 'Installer', exact: true }).click();
    await eventually(() => server.said('installation demandée (bureau : oui, démarrage : non)'), 'install request');
    await eventually(async () => (await page.locator('#install-note').textContent()) === fr("Échec : l'outil de développement n'installe rien"), 'install failure note');
    assert.equal(await page.getByRole('button', { name: 'Installer', exact: true }).isEnabled(), true);

    await page.getByRole('button', { name: 'Continuer sans installer' }).click();
    await page.getByRole('heading', { name: 'Installer Kalmeo' }).waitFor();
    assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).isVisible(), true);
    await pollTakenIn(page, server);
    assert.equal(await page.getByRole('heading', { name: 'Installer Kalmeo' }).isVisible(), true, 'the poll does not bring the assistant back');
    assert.equal(await page.getByRole('button', { name: 'Continuer sans installer' }).isVisible(), false);
  } finally { server.stop(); await page.close(); }
});

test('an installed copy elsewhere is offered an update in place', async () => {
  const server = await startServer({ copy: 'ailleurs', config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url);
    await page.getByRole('heading', { name: 'Mettre à jour Kalmeo' }).waitFor();
    assert.equal(await page.getByText('Une version de Kalmeo est déjà installée. Remplace-la par celle-ci.').isVisible(), true);
    assert.equal(await page.getByRole('button', { name: 'Mettre à jour', exact: true }).isVisible(), true);
  } finally { server.stop(); await page.close(); }
});

test('the update banner when a newer version is known', async () => {
  const store = { verifie: new Date().toISOString(), derniere_version: '1.4.2', annoncee: '' };
  const server = await startServer({ config: withJob(), files: { 'mise-a-jour.json': JSON.stringify(store) } });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByText('Kalmeo 1.4.2 est disponible').waitFor();
    assert.equal(await page.getByText(fr('Télécharge-la sur le site : tes réglages et ta progression sont gardés.')).isVisible(), true);
    await page.getByRole('button', { name: 'Télécharger' }).click();
    await eventually(() => server.said('à ouvrir dans le navigateur : https://kalmeo.app/#telecharger'), 'download page opened');
  } finally { server.stop(); await page.close(); }
});

test('the tab comes from the fragment, else the last one used, else learning', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  const selected = async () => (await page.getByRole('tab', { name: 'Réglages' }).getAttribute('aria-selected')) === 'true' ? 'settings' : 'learn';
  try {
    await page.goto(server.url);
    await page.getByRole('tab', { name: 'Apprendre' }).waitFor();
    assert.equal(await page.title(), 'Réglages · Kalmeo');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
    assert.equal(await selected(), 'learn');
    await page.goto(server.url + '#reglages');
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    assert.equal(await selected(), 'settings');
    await page.goto(server.url + '#apprendre-quiz');
    await eventually(async () => (await selected()) === 'learn', 'the fragment chooses learning');
    // Arrow keys on a tab switch to the other one and remember it.
    await page.getByRole('tab', { name: 'Apprendre' }).focus();
    await page.keyboard.press('ArrowRight');
    assert.equal(await selected(), 'settings');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Réglages');
    await page.goto(server.url);
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    assert.equal(await selected(), 'settings', 'the last tab used, without a fragment');
    await page.reload();
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    assert.equal(await selected(), 'settings', 'the last tab used');
  } finally { server.stop(); await page.close(); }
});

test('with no job yet the page turns to the job question once', async () => {
  const server = await startServer({ config: {} });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#apprendre');
    await eventually(async () => (await page.getByRole('tab', { name: 'Réglages' }).getAttribute('aria-selected')) === 'true', 'settings tab');
    assert.equal(await page.getByText(fr('Choisis-le : Kalmeo adaptera ses questions à ton travail')).isVisible(), true);
    await page.getByRole('tab', { name: 'Apprendre' }).click();
    await page.waitForResponse((r) => r.url().endsWith('/api/state'), { timeout: 20000 });
    assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).getAttribute('aria-selected'), 'true', 'only once');
  } finally { server.stop(); await page.close(); }
});

test('system rows of a packaged app', async () => {
  const server = await startServer({ copy: 'paquet', config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByText(fr('Se règle dans Paramètres › Applications › Démarrage')).waitFor();
    await page.getByRole('button', { name: 'Ouvrir' }).click();
    await eventually(() => server.said('démarrage automatique : oui'), 'autostart settings asked');
    for (const name of ['Raccourci sur le Bureau', 'Vérifier les mises à jour'])
      assert.equal(await page.getByRole('switch', { name }).count(), 0, name);
    assert.equal(await page.getByRole('button', { name: 'Désinstaller' }).count(), 0);
  } finally { server.stop(); await page.close(); }
});

test('desktop shortcut refused, uninstall confirmed, test break asked', async () => {
  const server = await startServer({ copy: 'installee', config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByText('Version 1.0.0').waitFor();
    await page.getByRole('switch', { name: 'Raccourci sur le Bureau' }).click();
    await eventually(async () => (await page.locator('#flash').textContent()) === 'Raccourci impossible', 'shortcut failure flash');
    assert.equal(await page.getByRole('switch', { name: 'Raccourci sur le Bureau' }).getAttribute('aria-checked'), 'false');

    await page.getByRole('button', { name: 'Tester une pause' }).click();
    assert.equal(await page.getByRole('button', { name: 'Pause dans un instant…' }).isDisabled(), true);
    await eventually(() => server.said("pause d'essai demandée"), 'test break');
    await page.getByRole('button', { name: 'Tester une pause' }).waitFor({ timeout: 20000 });

    const un = page.locator('[data-focus="sys-uninstall"]');
    const asked = Date.now();
    await un.click();
    assert.equal(await un.textContent(), 'Confirmer');
    await eventually(async () => (await un.textContent()) === 'Désinstaller', 'the confirmation expires', 20000);
    assert.ok(Date.now() - asked >= 4900, 'the confirmation lasts 5 seconds, not ' + (Date.now() - asked) + ' ms');
    await un.click();
    await un.click();
    await page.getByRole('heading', { name: 'Kalmeo a été désinstallé' }).waitFor();
    assert.equal(await page.getByText('Prends soin de toi. Cette fenêtre va se fermer.').isVisible(), true);
    assert.equal(server.said('désinstallation demandée'), true);
  } finally { server.stop(); await page.close(); }
});

test('the close button and Escape call the window function when it exists', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url);
    assert.equal(await page.getByRole('button', { name: 'Fermer les réglages' }).isVisible(), false, 'no close button in a browser');
    await page.addInitScript(() => { window.closeCalls = 0; window.kalmeoFermer = () => { window.closeCalls++; }; });
    await page.reload();
    const close = page.getByRole('button', { name: 'Fermer les réglages' });
    await close.waitFor();
    assert.equal(await close.getAttribute('title'), fr('Fermer (Échap)'));
    await close.click();
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.closeCalls), 2);
  } finally { server.stop(); await page.close(); }
});

test('a server that stops answering: the page says so, stays usable and recovers', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    const status = page.locator('#status');
    await eventually(async () => (await status.textContent()).length > 0, 'status line');
    const normal = await status.textContent();
    server.pause();
    await eventually(async () => (await status.textContent()) === 'Kalmeo ne répond plus', 'failure in the status line', 15000);
    await page.getByRole('switch', { name: 'Mode réunion' }).click();
    await eventually(async () => (await page.locator('#flash').textContent()) === "Échec de l'enregistrement", 'save failure flash', 15000);
    assert.equal(await page.getByRole('switch', { name: 'Mode réunion' }).getAttribute('aria-checked'), 'false', 'the edit is kept');
    await page.getByRole('tab', { name: 'Apprendre' }).click();
    assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).getAttribute('aria-selected'), 'true');
    server.resume();
    await eventually(async () => (await status.textContent()) !== 'Kalmeo ne répond plus', 'status back', 15000);
    assert.ok((await status.textContent()).length > 0 && normal.length > 0);
    // The next change sends the whole edited configuration again.
    await page.getByRole('tab', { name: 'Réglages' }).click();
    await page.getByRole('switch', { name: 'Autoriser à passer' }).click();
    await eventually(() => { const c = server.config(); return c.mode_reunion === false && c.autoriser_passer === false; }, 'both edits saved');
  } finally { server.stop(); await page.close(); }
});

test('screenshots of both tabs at two sizes, no sideways scrolling down to 380 px', async () => {
  const store = { verifie: new Date().toISOString(), derniere_version: '1.1.0', annoncee: '' };
  const progress = { xp: 240, reponses: 31, bonnes: 24, bonnes_par_theme: { culture: 14, afrique: 10 }, bonnes_difficiles: 3, serie: 4, meilleure_serie: 6, dernier_jour: '2099-01-01', defis_gagnes: 2, badges: { premiere: '2024-03-05', dix: '2024-03-12', 'afrique-10': '2024-04-02' } };
  const server = await startServer({ config: withJob({ pays: 'SN', mes_messages: ['Respire, tu avances bien.', 'Un verre d’eau, et on repart.'] }), files: { 'mise-a-jour.json': JSON.stringify(store), 'progression.json': JSON.stringify(progress) } });
  const page = await browser.page({ width: 1280, height: 880 });
  const elsewhere = [];
  page.on('request', (r) => { if (!r.url().startsWith(server.url) && !r.url().startsWith('data:')) elsewhere.push(r.url()); });
  try {
    await page.goto(server.url + '#apprendre');
    await page.locator('#qarea .answer').first().waitFor();
    await page.locator('#disc .pos').waitFor();
    await page.locator('#prog').waitFor();
    await screenshot(page, 'apprendre-1280x880');
    await page.keyboard.press('1');
    await page.locator('#feedback .fb-title').waitFor();
    await screenshot(page, 'apprendre-correction-1280x880');
    await page.getByRole('tab', { name: 'Réglages' }).click();
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    await screenshot(page, 'reglages-1280x880');
    await page.setViewportSize({ width: 420, height: 800 });
    await eventually(async () => (await page.locator('#cols > .col').count()) === 1, 'one column at 420 px');
    await screenshot(page, 'reglages-420x800');
    await page.getByRole('tab', { name: 'Apprendre' }).click();
    await page.locator('#qarea .answer').first().waitFor();
    await screenshot(page, 'apprendre-420x800');
    for (const width of [380, 420, 700, 960, 1100, 1240, 1600]) {
      await page.setViewportSize({ width, height: 800 });
      for (const tab of ['Apprendre', 'Réglages']) {
        await page.getByRole('tab', { name: tab }).click();
        assert.equal(await noSidewaysScroll(page), true, tab + ' at ' + width + ' px');
      }
    }
    // The settings columns follow the width.
    for (const [width, count] of [[1200, 3], [900, 2], [600, 1]]) {
      await page.setViewportSize({ width, height: 800 });
      await eventually(async () => (await page.locator('#cols > .col').count()) === count, count + ' columns at ' + width + ' px');
    }
    assert.deepEqual(page.errors || [], []);
    // Fonts, pictures and API calls all come from the page's own token path.
    assert.deepEqual(elsewhere, []);
    const loaded = await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '') + ' ' + f.weight + ' ' + f.style));
    for (const face of ['Nunito 400 normal', 'Nunito 500 normal', 'Nunito 600 normal']) assert.ok(loaded.includes(face), face + ' in ' + loaded);
    assert.match(await page.locator('body').evaluate((b) => getComputedStyle(b).fontFamily), /^"?Nunito/);
  } finally { server.stop(); await page.close(); }
});

test('Home and End in the tab list and the radio rows', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByRole('tab', { name: 'Réglages' }).focus();
    await page.keyboard.press('Home');
    assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).getAttribute('aria-selected'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Apprendre');
    await page.keyboard.press('End');
    assert.equal(await page.getByRole('tab', { name: 'Mon rythme' }).getAttribute('aria-selected'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Mon rythme');
    await page.getByRole('tab', { name: 'Réglages' }).click();

    await page.getByRole('radio', { name: 'Paysage' }).focus();
    await page.keyboard.press('End');
    await eventually(() => server.config().fond === 'images', 'End chooses the last');
    assert.equal(await page.getByRole('radio', { name: 'Mes images' }).evaluate((e) => e === document.activeElement), true);
    await page.keyboard.press('Home');
    await eventually(() => server.config().fond === 'paysage', 'Home chooses the first');
  } finally { server.stop(); await page.close(); }
});

test('steppers are spin buttons with their bounds and unit', async () => {
  const server = await startServer({ config: withJob({ avertissement_secondes: 45 }) });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    const warn = page.getByRole('spinbutton', { name: 'Prévenir avant', exact: true });
    assert.deepEqual(await warn.evaluate((e) => ['aria-valuemin', 'aria-valuemax', 'aria-valuenow', 'aria-valuetext'].map((a) => e.getAttribute(a))), ['0', '600', '45', '45 s']);
    await warn.focus();
    await page.keyboard.press('ArrowUp');
    await eventually(async () => (await warn.getAttribute('aria-valuetext')) === '60 s', 'value text follows');
  } finally { server.stop(); await page.close(); }
});

test('a copy that is not installed has one autostart switch, in its installation card', async () => {
  const server = await startServer({ copy: 'neuve', config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByRole('button', { name: 'Continuer sans installer' }).click();
    await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    assert.equal(await page.getByRole('switch', { name: 'Lancer au démarrage' }).count(), 1);
    assert.equal(await page.locator('#install').getByRole('switch', { name: 'Lancer au démarrage' }).count(), 1);
  } finally { server.stop(); await page.close(); }
});

test('the icon is declared and served under the token path', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url);
    const href = await page.evaluate(() => document.querySelector('link[rel="icon"]').href);
    assert.equal(href, server.url + 'icone.ico');
    const res = await page.request.get(href);
    assert.equal(res.status(), 200);
    assert.equal(res.headers()['content-type'], 'image/x-icon');
  } finally { server.stop(); await page.close(); }
});

test('Escape while a message is typed closes the window and keeps the draft', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.addInitScript(() => { window.kalmeoFermer = () => { window.closeCalls = (window.closeCalls || 0) + 1; }; });
    await page.goto(server.url + '#reglages');
    await page.getByPlaceholder('Une phrase qui te motive…').fill('Une pause, puis');
    await page.keyboard.press('Escape');
    await eventually(() => page.evaluate(() => window.closeCalls === 1), 'closed');
    await page.reload();
    assert.equal(await page.getByPlaceholder('Une phrase qui te motive…').inputValue(), 'Une pause, puis');
    await page.getByRole('button', { name: 'Ajouter', exact: true }).click();
    await eventually(() => server.config().mes_messages.includes('Une pause, puis'), 'draft added');
    await page.reload();
    assert.equal(await page.getByPlaceholder('Une phrase qui te motive…').inputValue(), '');
  } finally { server.stop(); await page.close(); }
});

test('"À propos et licences" shows the notices of what ships inside, and leads back', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    await page.getByRole('link', { name: 'À propos et licences' }).click();
    await page.getByRole('heading', { name: 'À propos et licences', level: 1 }).waitFor();
    for (const notice of ['Police Nunito', fr('Illustrations : objets Fluent Emoji de Microsoft'),
      fr('Illustrations : drapeaux flag-icons'), fr('Illustrations : cartes Natural Earth')]) {
      assert.equal(await page.getByRole('heading', { name: notice, level: 2 }).isVisible(), true, notice);
    }
    assert.equal(await page.getByText('Copyright (c) Microsoft Corporation.').isVisible(), true);
    await screenshot(page, 'licences-1280x880');
    await page.getByRole('link', { name: '← Retour aux réglages' }).click();
    await page.getByRole('button', { name: 'Tester une pause' }).waitFor();
  } finally { server.stop(); await page.close(); }
});
