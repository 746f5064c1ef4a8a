// What the disk holds is what the page shows: through a server that stalls
// (SIGSTOP), with a second panel on the same server, and when the window closes
// right after a change.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { eventually, fr, landscapePNG, launchBrowser, startServer, tempDir, withJob } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const flashText = (page) => page.locator('#flash').textContent();
const switchOn = async (page, name) => (await page.getByRole('switch', { name, exact: true }).getAttribute('aria-checked')) === 'true';
const progress = (server) => {
  try { return JSON.parse(fs.readFileSync(path.join(server.dir, 'progression.json'), 'utf8')); } catch (_) { return { reponses: 0 }; }
};
const stateSeen = (page) => page.waitForResponse((r) => r.url().endsWith('/api/state') && r.ok(), { timeout: 15000 });

// Each row acts on the page while the server is stopped, then checks what the
// page and the disk say once it runs again.
const stalls = [
  {
    name: 'four switch changes 0.7 s apart: all four reach the disk, the page says so truly',
    tab: '#reglages',
    async during({ page }) {
      for (const name of ['Mode réunion', 'Autoriser à passer', 'Kalmeo, le personnage', 'Vérifier les mises à jour']) {
        await page.getByRole('switch', { name, exact: true }).click();
        await page.waitForTimeout(700);
      }
      await eventually(async () => (await flashText(page)) === "Échec de l'enregistrement", 'the page gave up', 20000);
    },
    async after({ page, server }) {
      const keys = { 'Mode réunion': 'mode_reunion', 'Autoriser à passer': 'autoriser_passer', 'Kalmeo, le personnage': 'personnage', 'Vérifier les mises à jour': 'verifier_mises_a_jour' };
      const same = async () => {
        const disk = server.config();
        for (const [name, key] of Object.entries(keys)) if (disk[key] !== (await switchOn(page, name)) || disk[key] !== false) return false;
        return true;
      };
      await eventually(same, 'disk equals page', 20000);
      await eventually(async () => (await flashText(page)) === 'Enregistré', 'the page says it saved', 10000);
      // Requests the page gave up on never land later.
      await stateSeen(page);
      await stateSeen(page);
      assert.equal(await same(), true, 'still equal after two more polls');
    },
  },
  {
    name: 'an answer: not counted while unanswered, then recorded and counted once',
    tab: '#apprendre',
    async during({ page }) {
      await page.locator('#qarea .answer').first().click();
      await page.getByText(fr("Kalmeo ne répond plus : ta réponse n'est pas encore comptée.")).waitFor({ timeout: 20000 });
      assert.equal(await page.getByRole('button', { name: 'Réessayer' }).isVisible(), true);
      assert.equal(await page.getByText(/Aucune question disponible/).count(), 0);
    },
    async after({ page, server }) {
      // The tab recovers by itself, without a tab switch.
      await page.locator('#feedback .fb-title').waitFor({ timeout: 20000 });
      assert.match(await page.locator('#prog .figs .fig').nth(1).locator('b').textContent(), / \/ 1$/);
      await eventually(() => progress(server).reponses === 1, 'one answer on disk');
      await stateSeen(page);
      assert.equal(progress(server).reponses, 1, 'the answer the page gave up on was not recorded as well');
    },
  },
  {
    name: 'a new question: the network message with a way to retry, then the question by itself',
    tab: '#apprendre',
    async ready(page) {
      await page.keyboard.press('1');
      await page.getByRole('button', { name: 'Question suivante' }).waitFor();
    },
    async during({ page }) {
      await page.getByRole('button', { name: 'Question suivante' }).click();
    },
    resumeAfter: (page) => page.getByText(fr('Kalmeo ne répond plus : la question viendra dès qu\'il répondra.')).waitFor({ timeout: 20000 }),
    async after({ page }) {
      assert.equal(await page.getByText(/Aucune question disponible/).count(), 0);
      await page.locator('#qarea .answer').first().waitFor({ timeout: 20000 });
      assert.equal(await page.getByRole('tab', { name: 'Apprendre' }).getAttribute('aria-selected'), 'true');
    },
  },
  {
    name: 'the test break: refused in time, never carried out late',
    tab: '#reglages',
    async during({ page }) {
      await page.getByRole('button', { name: 'Tester une pause' }).click();
      await eventually(async () => (await flashText(page)) === 'Impossible de lancer le test', 'test break failed', 20000);
    },
    async after({ page, server }) {
      await stateSeen(page);
      await page.getByRole('button', { name: 'Tester une pause' }).click();
      await eventually(() => server.said("pause d'essai demandée"), 'the new test break');
      await stateSeen(page);
      assert.equal(server.lines.filter((l) => l.includes("pause d'essai demandée")).length, 1, 'only the one asked while the server answers');
    },
  },
  {
    name: 'an upload past its time limit: refused, and not stored later',
    tab: '#reglages',
    config: withJob({ fond: 'images' }),
    async during({ page, files }) {
      await page.getByRole('button', { name: 'Ajouter…' }).waitFor();
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Ajouter…' }).click()]);
      await chooser.setFiles(files);
      await page.locator('.refused li').filter({ hasText: fr('lac.png : Kalmeo ne répond plus') }).waitFor({ timeout: 45000 });
    },
    async after({ page, server }) {
      const onDisk = () => { try { return fs.readdirSync(path.join(server.dir, 'fonds')).filter((f) => f.endsWith('-mini.jpg')).length; } catch (_) { return 0; } };
      await stateSeen(page);
      await stateSeen(page);
      assert.equal(onDisk(), 0, 'the upload the page gave up on was not stored');
      assert.equal(await page.getByRole('img', { name: /^Image de fond \d$/ }).count(), 0);
    },
  },
];

for (const row of stalls) {
  test('stalled server: ' + row.name, async () => {
    const server = await startServer({ config: row.config || withJob() });
    const page = await browser.page();
    const dir = tempDir();
    const files = [path.join(dir, 'lac.png')];
    fs.writeFileSync(files[0], landscapePNG(640, 360, [58, 66, 104], [233, 170, 120], [34, 38, 58]));
    try {
      await page.goto(server.url + row.tab);
      if (row.tab === '#reglages') await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
      else await page.locator('#qarea .answer').first().waitFor();
      if (row.ready) await row.ready(page);
      server.pause();
      await row.during({ page, server, files });
      if (row.resumeAfter) await row.resumeAfter(page);
      server.resume();
      await row.after({ page, server });
      assert.deepEqual(page.errors || [], []);
    } finally { server.stop(); await page.close(); fs.rmSync(dir, { recursive: true, force: true }); }
  });
}

test('two panels on one server: neither undoes the other, each shows the other\'s change', async () => {
  const server = await startServer({ config: withJob() });
  const a = await browser.page();
  const b = await browser.page();
  try {
    for (const page of [a, b]) {
      await page.goto(server.url + '#reglages');
      await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
    }
    await a.getByPlaceholder('Une phrase qui te motive…').fill('Écrit dans A');
    await a.getByRole('button', { name: 'Ajouter', exact: true }).click();
    await eventually(() => server.config().mes_messages.includes('Écrit dans A'), 'A saved its message');
    await b.getByRole('switch', { name: 'Mode réunion' }).click();
    await eventually(() => server.config().mode_reunion === false, 'B saved its switch');
    assert.deepEqual(server.config().mes_messages, ['Écrit dans A'], "B's save keeps A's message");
    await eventually(async () => !(await switchOn(a, 'Mode réunion')), "A shows B's switch", 12000);
    await eventually(() => b.locator('.msgs li span').filter({ hasText: 'Écrit dans A' }).isVisible(), "B shows A's message", 12000);
    // Changes made at once on both sides all reach the disk.
    await Promise.all([a.getByRole('switch', { name: 'Afrique' }).click(), b.getByRole('switch', { name: 'Proverbes' }).click()]);
    await eventually(() => { const c = server.config(); return c.themes_quiz.afrique === false && c.themes.proverbes === false && c.mes_messages.length === 1 && c.mode_reunion === false; }, 'both edits kept', 15000);
  } finally { server.stop(); await a.close(); await b.close(); }
});

// The window closes as soon as the page calls "kalmeoFermer": by then the change must be on disk.
const closings = [
  { name: 'a switch, then Escape', act: (page) => page.getByRole('switch', { name: 'Mode réunion' }).click(), close: (page) => page.keyboard.press('Escape'), stored: (c) => c.mode_reunion === false },
  { name: 'a typed value, then the close button', act: async (page) => { await page.getByRole('spinbutton', { name: 'Durée de la pause', exact: true }).fill('12'); }, close: (page) => page.getByRole('button', { name: 'Fermer les réglages' }).click(), stored: (c) => c.duree_pause_minutes === 12 },
  { name: 'a typed value, then Escape', act: async (page) => { await page.getByRole('spinbutton', { name: 'Prévenir avant', exact: true }).fill('45'); }, close: (page) => page.keyboard.press('Escape'), stored: (c) => c.avertissement_secondes === 45 },
];
for (const row of closings) {
  test('closing 100 ms after ' + row.name + ' keeps the change', async () => {
    const server = await startServer({ config: withJob() });
    const page = await browser.page();
    let onDiskAtClose = null;
    try {
      // A closed window sends nothing more.
      await page.exposeFunction('kalmeoFermer', () => { onDiskAtClose = server.config(); });
      await page.route('**/api/**', (route) => (onDiskAtClose ? route.abort() : route.continue()));
      await page.goto(server.url + '#reglages');
      await page.getByRole('button', { name: 'Fermer les réglages' }).waitFor();
      await page.getByRole('switch', { name: 'Mode réunion' }).waitFor();
      await row.act(page);
      await page.waitForTimeout(100);
      await row.close(page);
      await eventually(() => onDiskAtClose !== null, 'the window closed', 5000);
      assert.equal(row.stored(onDiskAtClose), true, JSON.stringify(onDiskAtClose));
    } finally { server.stop(); await page.close(); }
  });
}

test('a typed value is saved without leaving the field', async () => {
  const server = await startServer({ config: withJob() });
  const page = await browser.page();
  try {
    await page.goto(server.url + '#reglages');
    const field = page.getByRole('spinbutton', { name: 'Durée de la pause', exact: true });
    await field.fill('17');
    await eventually(() => server.config().duree_pause_minutes === 17, 'typed value on disk');
    assert.equal(await field.evaluate((e) => e === document.activeElement), true);
  } finally { server.stop(); await page.close(); }
});
