// Every view for everyone: axe-core finds no serious fault on any of them, the
// focused element of a correction stays in view above the footer at every size,
// and screenshots at the sizes the panel is used at.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { landscapePNG, launchBrowser, screenshot, seededJournal, startServer, withJob } from './harness.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const progress = { xp: 240, reponses: 31, bonnes: 24, bonnes_par_theme: { culture: 14, afrique: 10 }, bonnes_difficiles: 3, serie: 4, meilleure_serie: 6, dernier_jour: '2099-01-01', defis_gagnes: 2, badges: { premiere: '2024-03-05', dix: '2024-03-12' } };
const store = { verifie: new Date().toISOString(), derniere_version: '1.1.0', annoncee: '' };
const files = { 'progression.json': JSON.stringify(progress), 'mise-a-jour.json': JSON.stringify(store), 'rythme.json': JSON.stringify(seededJournal()) };
const picture = landscapePNG(640, 480, [40, 60, 100], [240, 190, 130], [30, 40, 50]);

// Every correction comes with a picture, as most real ones do.
async function withPicture(page) {
  await page.route('**/illustrations/essai.jpg', (route) => route.fulfill({ body: picture, contentType: 'image/png' }));
  await page.route('**/api/apprendre/reponse', async (route) => {
    const real = await route.fetch();
    const json = await real.json();
    json.image = { url: 'illustrations/essai.jpg', legende: 'Le lac au soir', credit: 'Dessin : Kalmeo, sous licence libre' };
    await route.fulfill({ response: real, json });
  });
}

async function correction(page) {
  await page.locator('#qarea .answer').first().waitFor();
  await page.keyboard.press('1');
  await page.locator('#feedback figure img').waitFor();
  await page.locator('#feedback figure img').evaluate((i) => i.decode());
}

const views = {
  async learn(page, server) { await page.goto(server.url + '#apprendre'); await page.locator('#qarea .answer').first().waitFor(); await page.locator('#prog').waitFor(); },
  async correction(page, server) { await withPicture(page); await views.learn(page, server); await correction(page); },
  async settings(page, server) { await page.goto(server.url + '#reglages'); await page.getByRole('switch', { name: 'Mode réunion' }).waitFor(); },
  async rhythm(page, server) { await page.goto(server.url + '#rythme'); await page.locator('#rhythm-chart svg').waitFor(); },
  async assistant(page, server) { await page.goto(server.url); await page.getByRole('heading', { name: 'Bienvenue dans Kalmeo' }).waitFor(); },
};

async function axeFaults(page) {
  await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'], rules: { 'landmark-one-main': { enabled: true }, 'page-has-heading-one': { enabled: true } } }));
  // Beside the serious faults, every view (the setup assistant too) has its main landmark and first heading.
  const structure = ['landmark-one-main', 'page-has-heading-one'];
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical' || structure.includes(v.id))
    .map((v) => v.id + ': ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ') + ' ' + n.failureSummary.replace(/\s+/g, ' ')).join(' | '));
}

for (const width of [1280, 420]) {
  for (const name of Object.keys(views)) {
    test('axe-core: no serious fault on the ' + name + ' view at ' + width + ' px', async () => {
      const server = await startServer({ copy: name === 'assistant' ? 'neuve' : 'installee', config: withJob(), files });
      const page = await browser.page({ width, height: 880 });
      try {
        await views[name](page, server);
        await page.evaluate(() => document.fonts.ready);
        assert.deepEqual(await axeFaults(page), []);
      } finally { server.stop(); await page.close(); }
    });
  }
}

// The focused "next" button and the words of the correction are inside the
// window and above the sticky footer.
for (const [width, height] of [[1280, 880], [1024, 768], [420, 800], [380, 700]]) {
  test('a correction with a picture at ' + width + ' × ' + height + ': focus and words above the footer', async () => {
    const server = await startServer({ config: withJob(), files });
    const page = await browser.page({ width, height });
    try {
      await views.correction(page, server);
      const boxes = await page.evaluate(() => {
        const r = (e) => { const b = e.getBoundingClientRect(); return { top: b.top, bottom: b.bottom }; };
        return { focus: r(document.activeElement), label: document.activeElement.textContent, title: r(document.querySelector('#feedback .fb-title')),
          text: r(document.querySelector('#feedback .fb-text')), footer: r(document.querySelector('footer')), height: window.innerHeight };
      });
      assert.equal(boxes.label, 'Question suivante');
      // The picture's frame has the picture's own shape: no empty bands beside it.
      const shape = await page.locator('#feedback figure img').evaluate((i) => ({ box: i.getBoundingClientRect().width / i.getBoundingClientRect().height, own: i.naturalWidth / i.naturalHeight }));
      assert.ok(Math.abs(shape.box - shape.own) < 0.02, JSON.stringify(shape));
      const limit = Math.min(boxes.height, boxes.footer.top);
      for (const part of ['focus', 'title', 'text']) {
        assert.ok(boxes[part].top >= 0 && boxes[part].bottom <= limit, part + ' ' + JSON.stringify(boxes));
      }
    } finally { server.stop(); await page.close(); }
  });
}

test('screenshots of every view at 1280 × 880, 1024 × 768 and 380 × 700', async () => {
  for (const [width, height] of [[1280, 880], [1024, 768], [380, 700]]) {
    for (const name of Object.keys(views)) {
      const server = await startServer({ copy: name === 'assistant' ? 'neuve' : 'installee', config: withJob({ pays: 'SN', mes_messages: ['Respire, tu avances bien.'] }), files });
      const page = await browser.page({ width, height });
      try {
        await views[name](page, server);
        await screenshot(page, 'vue-' + name + '-' + width + 'x' + height);
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth), true, name + ' at ' + width);
        assert.deepEqual(page.errors || [], []);
      } finally { server.stop(); await page.close(); }
    }
  }
});
