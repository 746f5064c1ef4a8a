// The "Horaires" section: the switch, each day's ranges typed, added, removed and
// copied, impossible ranges refused with their reason, all read back from
// config.json; axe-core on the settings tab with the section open; screenshots.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { eventually, fr, launchBrowser, screenshot, startServer, withJob } from './harness.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const WEEK = { lun: ['08:00-12:00', '13:30-18:00'], mar: ['08:00-12:00', '13:30-18:00'], mer: ['08:00-12:00', '13:30-18:00'],
  jeu: ['08:00-12:00', '13:30-18:00'], ven: ['08:00-12:00', '13:30-18:00'], sam: [], dim: [] };

async function openSettings(config, viewport) {
  const server = await startServer({ config: withJob(config) });
  const page = await browser.page(viewport);
  await page.goto(server.url + '#reglages');
  const toggle = page.getByRole('switch', { name: 'Respecter mes horaires' });
  await toggle.waitFor();
  // The controls exist before the first state arrives: wait until they show it.
  const length = page.getByRole('spinbutton', { name: 'Durée de la pause', exact: true });
  await eventually(async () => (await length.inputValue()) !== '', 'the settings drawn from the state');
  return { server, page, toggle };
}

const field = (page, part, i, day) => page.getByRole('textbox', { name: part + ' de la plage ' + i + ' du ' + day, exact: true });
const add = (page, day) => page.getByRole('button', { name: 'Ajouter une plage le ' + day, exact: true });
const remove = (page, i, day) => page.getByRole('button', { name: 'Retirer la plage ' + i + ' du ' + day, exact: true });
const hours = (server) => server.config().horaires;
const sameList = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const flashText = (page) => page.locator('#flash').textContent();

test('the switch opens the week; ranges added, typed, removed and copied reach config.json', async () => {
  const { server, page, toggle } = await openSettings({ horaires: Object.assign({}, WEEK, { ven: ['14:00-24:00'] }) });
  try {
    // Off by default: the days stay hidden until the switch is on.
    assert.equal(await toggle.getAttribute('aria-checked'), 'false');
    assert.equal(await page.getByRole('group', { name: 'Lundi' }).isVisible(), false);
    await toggle.click();
    await eventually(() => server.config().horaires_actifs === true, 'horaires_actifs on');
    assert.equal(await page.getByRole('group', { name: 'Lundi' }).isVisible(), true);
    assert.equal(await page.getByText(fr("Une plage qui finit avant de commencer, comme 22:00 à 06:00, continue jusqu'au lendemain.")).isVisible(), true);
    assert.equal(await field(page, 'Début', 2, 'lundi').inputValue(), '13:30');
    // An end at midnight reads 00:00 and stays 24:00 in the file.
    assert.equal(await field(page, 'Fin', 1, 'vendredi').inputValue(), '00:00');
    assert.equal(await page.getByRole('group', { name: 'Samedi' }).getByText('Pas de pause ce jour-là').isVisible(), true);

    // A new range on an empty day is the morning, and the focus goes to its start.
    await add(page, 'samedi').click();
    await eventually(() => sameList(hours(server).sam, ['08:00-12:00']), 'saturday morning added');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Début de la plage 1 du samedi');

    // Typed times count once typing pauses, in the forms people write them.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('9h');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('1130');
    await eventually(() => sameList(hours(server).sam, ['09:00-11:30']), 'saturday typed');
    await page.keyboard.press('Tab');
    assert.equal(await field(page, 'Début', 1, 'samedi').inputValue(), '09:00');
    assert.equal(await field(page, 'Fin', 1, 'samedi').inputValue(), '11:30');

    // A second range on Monday comes after the last one; removing the first keeps the rest.
    await add(page, 'lundi').click();
    await eventually(() => sameList(hours(server).lun, ['08:00-12:00', '13:30-18:00', '18:30-19:30']), 'monday third range');
    await remove(page, 1, 'lundi').click();
    await eventually(() => sameList(hours(server).lun, ['13:30-18:00', '18:30-19:30']), 'monday first range removed');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Ajouter une plage le lundi');

    // Monday copied to Tuesday–Friday; the weekend keeps its own.
    await page.getByRole('button', { name: 'Appliquer à la semaine' }).click();
    await eventually(() => ['mar', 'mer', 'jeu', 'ven'].every((d) => sameList(hours(server)[d], ['13:30-18:00', '18:30-19:30'])), 'monday copied');
    assert.deepEqual(hours(server).sam, ['09:00-11:30']);
    await eventually(async () => (await flashText(page)) === 'Lundi copié du mardi au vendredi', 'copy told');
    assert.equal(await field(page, 'Début', 1, 'jeudi').inputValue(), '13:30');

    // A night range is allowed and says where it ends.
    await add(page, 'dimanche').click();
    await field(page, 'Début', 1, 'dimanche').fill('22:00');
    await field(page, 'Fin', 1, 'dimanche').fill('06:00');
    await eventually(() => sameList(hours(server).dim, ['22:00-06:00']), 'sunday night range');
    assert.equal(await page.getByRole('group', { name: 'Dimanche' }).getByText('Jusqu\'au lendemain 6 h 00').isVisible(), true);

    // At most six ranges a day.
    for (let n = 3; n <= 6; n++) await add(page, 'mardi').click();
    await eventually(() => hours(server).mar.length === 6, 'six ranges on tuesday');
    const full = page.getByRole('button', { name: 'Le mardi a 6 plages, le plus possible' });
    assert.equal(await full.isDisabled(), true);
    assert.equal(await full.textContent(), '6 plages au plus par jour');

    // Off again: the ranges stay in the file for next time.
    await toggle.click();
    await eventually(() => server.config().horaires_actifs === false, 'horaires_actifs off');
    assert.equal(hours(server).mar.length, 6);
    assert.equal(await page.getByRole('group', { name: 'Lundi' }).isVisible(), false);
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

// Each impossible range stays on the page with its reason and never reaches the
// file, which keeps Monday's last sound ranges (the start alone, typed first, may
// have made one); fixing it saves it.
const impossible = [
  { name: 'start equal to end', from: '09:00', to: '09:00', error: 'Le début et la fin sont à la même heure', on: 1, kept: '09:00-12:00' },
  { name: 'an end left empty', from: '09:00', to: '', error: 'Indique le début et la fin', on: 1, kept: '09:00-12:00' },
  { name: 'an hour that does not exist', from: '25:00', to: '10:00', error: 'Heure invalide : écris-la comme 08:30', on: 1, kept: '08:00-12:00' },
  { name: 'minutes that do not exist', from: '8h75', to: '10:00', error: 'Heure invalide : écris-la comme 08:30', on: 1, kept: '08:00-12:00' },
  { name: 'letters', from: 'midi', to: '14:00', error: 'Heure invalide : écris-la comme 08:30', on: 1, kept: '08:00-12:00' },
  { name: 'an overlap with the next range', from: '11:00', to: '14:00', error: 'Chevauche la plage de 11 h 00 à 14 h 00', on: 2, kept: '11:00-12:00' },
];
for (const c of impossible) {
  test('an impossible range is refused with its reason: ' + c.name, async () => {
    const { server, page } = await openSettings({ horaires_actifs: true, horaires: WEEK });
    try {
      await field(page, 'Début', 1, 'lundi').fill(c.from);
      await field(page, 'Fin', 1, 'lundi').fill(c.to);
      await field(page, 'Fin', 1, 'lundi').press('Tab');
      const wrong = field(page, 'Début', c.on, 'lundi');
      await eventually(async () => (await wrong.getAttribute('aria-invalid')) === 'true', 'range marked invalid');
      const alert = page.getByRole('group', { name: 'Lundi' }).getByRole('alert').filter({ hasText: /./ });
      assert.equal(await alert.textContent(), fr(c.error));
      // Read by screen readers with the field it belongs to.
      assert.match(await wrong.evaluate((e) => document.getElementById(e.getAttribute('aria-describedby')).textContent), new RegExp(fr(c.error).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));

      // Another change is saved meanwhile, and with it Monday as it was.
      await add(page, 'samedi').click();
      await eventually(() => sameList(hours(server).sam, ['08:00-12:00']), 'saturday saved');
      assert.deepEqual(hours(server).lun, [c.kept, '13:30-18:00']);
      assert.equal(await wrong.getAttribute('aria-invalid'), 'true', 'the error stays after leaving the day');

      await field(page, 'Début', 1, 'lundi').fill('07:30');
      await field(page, 'Fin', 1, 'lundi').fill('11:45');
      await field(page, 'Fin', 1, 'lundi').press('Enter');
      await eventually(() => sameList(hours(server).lun, ['07:30-11:45', '13:30-18:00']), 'fixed range saved');
      assert.equal(await page.getByRole('group', { name: 'Lundi' }).getByRole('alert').filter({ hasText: /./ }).count(), 0);
      assert.equal(await wrong.getAttribute('aria-invalid'), 'false');
      assert.deepEqual(page.errors || [], []);
    } finally { server.stop(); await page.close(); }
  });
}

// What people type, and what the file keeps: an end at midnight, the whole day.
const typed = [
  { day: 'lundi', key: 'lun', from: '8 h 30', to: '12.15', kept: '08:30-12:15' },
  { day: 'mardi', key: 'mar', from: '0700', to: '9', kept: '07:00-09:00' },
  { day: 'mercredi', key: 'mer', from: '14:00', to: '24:00', kept: '14:00-24:00' },
  { day: 'jeudi', key: 'jeu', from: '14:00', to: '00:00', kept: '14:00-24:00' },
  { day: 'vendredi', key: 'ven', from: '00:00', to: '00:00', kept: '00:00-24:00' },
  { day: 'samedi', key: 'sam', from: '23:30', to: '0:30', kept: '23:30-00:30', night: "Jusqu'au lendemain 0 h 30" },
];
test('typed times in their usual forms reach the file as it keeps them', async () => {
  const empty = Object.fromEntries(Object.keys(WEEK).map((d) => [d, []]));
  const { server, page } = await openSettings({ horaires_actifs: true, horaires: empty });
  try {
    for (const c of typed) {
      await add(page, c.day).click();
      await field(page, 'Début', 1, c.day).fill(c.from);
      await field(page, 'Fin', 1, c.day).fill(c.to);
      await field(page, 'Fin', 1, c.day).press('Enter');
    }
    await eventually(() => typed.every((c) => sameList(hours(server)[c.key], [c.kept])), 'every typed range in the file');
    for (const c of typed) {
      const night = page.getByRole('group', { name: c.day.charAt(0).toUpperCase() + c.day.slice(1) }).locator('.range-night');
      assert.equal(await night.textContent(), c.night || '', c.day);
    }
    assert.deepEqual(page.errors || [], []);
  } finally { server.stop(); await page.close(); }
});

test('keyboard: arrows move a time by a quarter of an hour, page keys by an hour', async () => {
  const { server, page } = await openSettings({ horaires_actifs: true, horaires: WEEK });
  try {
    const start = field(page, 'Début', 1, 'mercredi');
    await start.focus();
    await page.keyboard.press('ArrowUp');
    await eventually(() => sameList(hours(server).mer, ['08:15-12:00', '13:30-18:00']), 'a quarter later');
    await page.keyboard.press('PageDown');
    await page.keyboard.press('PageDown');
    await eventually(() => sameList(hours(server).mer, ['06:15-12:00', '13:30-18:00']), 'two hours earlier');
    assert.equal(await start.inputValue(), '06:15');
    // Tab goes from the start to the end, then to the range's remove button.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Fin de la plage 1 du mercredi');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await eventually(() => sameList(hours(server).mer, ['13:30-18:00']), 'removed with Enter');
  } finally { server.stop(); await page.close(); }
});

test('touching ranges, in the file or typed, show joined as the file keeps them', async () => {
  const { server, page } = await openSettings({ horaires_actifs: true, horaires: Object.assign({}, WEEK, { jeu: ['12:00-14:00', '08:00-12:00', 'n\'importe quoi'] }) });
  try {
    assert.equal(await field(page, 'Début', 1, 'jeudi').inputValue(), '08:00');
    assert.equal(await field(page, 'Fin', 1, 'jeudi').inputValue(), '14:00');
    assert.equal(await field(page, 'Début', 2, 'jeudi').count(), 0);
    // Ranges typed so that they touch are saved joined too, as the file would keep them.
    await add(page, 'jeudi').click();
    await field(page, 'Début', 2, 'jeudi').fill('14:00');
    await field(page, 'Fin', 2, 'jeudi').fill('15:00');
    await field(page, 'Fin', 2, 'jeudi').press('Enter');
    await eventually(() => sameList(hours(server).jeu, ['08:00-15:00']), 'touching ranges joined');
    // Once the day is left it shows what the file keeps.
    await field(page, 'Début', 1, 'vendredi').focus();
    await eventually(async () => (await field(page, 'Début', 2, 'jeudi').count()) === 0, 'one range left on thursday');
    assert.equal(await field(page, 'Fin', 1, 'jeudi').inputValue(), '15:00');
  } finally { server.stop(); await page.close(); }
});

test('axe-core: no serious fault on the settings tab with the hours open', async () => {
  for (const width of [1280, 420]) {
    const { server, page } = await openSettings({ horaires_actifs: true, horaires: Object.assign({}, WEEK, { sam: ['22:00-02:00'] }) }, { width, height: 880 });
    try {
      // One range in error too, as a user may leave it.
      await field(page, 'Début', 2, 'lundi').fill('10:00');
      await field(page, 'Début', 2, 'lundi').press('Tab');
      await eventually(async () => (await field(page, 'Début', 2, 'lundi').getAttribute('aria-invalid')) === 'true', 'range in error');
      await page.evaluate(() => document.fonts.ready);
      await page.addScriptTag({ path: axePath });
      const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
      const serious = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => v.id + ': ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | '));
      assert.deepEqual(serious, [], 'at ' + width);
    } finally { server.stop(); await page.close(); }
  }
});

test('screenshots of the section at 1280 × 880 and 420 × 800', async () => {
  for (const [width, height] of [[1280, 880], [420, 800]]) {
    const { server, page } = await openSettings({ horaires_actifs: true, horaires: Object.assign({}, WEEK, { sam: ['22:00-02:00'] }) }, { width, height });
    try {
      await field(page, 'Début', 2, 'lundi').fill('11:00');
      await field(page, 'Début', 2, 'lundi').press('Tab');
      await eventually(async () => (await field(page, 'Début', 2, 'lundi').getAttribute('aria-invalid')) === 'true', 'range in error');
      await page.evaluate(() => { const h = [...document.querySelectorAll('h2')].find((e) => e.textContent === 'Horaires'); window.scrollTo(0, h.getBoundingClientRect().top + window.scrollY - 24); });
      await screenshot(page, 'horaires-' + width + 'x' + height);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true);
      assert.deepEqual(page.errors || [], []);
    } finally { server.stop(); await page.close(); }
  }
});
