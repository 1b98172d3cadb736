// The style sheet in a real browser: theme tokens, the bundled font, and the
// rules that only a layout engine can check (container queries, widths).
// Runs on the demo store: the test host's address without its token.

import assert from 'node:assert/strict';

function demoAddress(host) {
  const url = new URL(host.address);
  url.search = '';
  return url.href;
}

// Opens the demo page while recording every request it makes.
async function openDemo(page, host) {
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const responses = [];
  page.on('response', (response) => responses.push({ url: response.url(), status: response.status() }));
  await page.goto(demoAddress(host));
  await page.locator('.window').waitFor();
  return { requests, responses };
}

const tokensOf = (page, names) =>
  page.evaluate((list) => {
    const style = getComputedStyle(document.documentElement);
    return Object.fromEntries(list.map((name) => [name, style.getPropertyValue(name).trim().toLowerCase()]));
  }, names);

const setTheme = (page, theme) =>
  page.evaluate((value) => {
    if (value === null) document.documentElement.removeAttribute('data-theme');
    else document.documentElement.setAttribute('data-theme', value);
  }, theme);

export default [
  {
    name: 'themes switch by the root attribute, dark without one; Inter loads from the page itself',
    store: 'demo',
    run: async ({ page, host }) => {
      const { requests, responses } = await openDemo(page, host);
      const names = ['--violet', '--accent', '--bg', '--ink-2', '--chip-ink', 'color-scheme'];

      await setTheme(page, 'light');
      const light = await tokensOf(page, names);
      assert.equal(light['--violet'], '#2563d9');
      assert.equal(light['--accent'], '#2f6feb');
      assert.equal(light['--bg'], '#eef1f6');
      assert.equal(light['color-scheme'], 'light');
      // A derived token follows the theme it is resolved in.
      assert.equal(light['--chip-ink'], light['--ink-2']);

      await setTheme(page, null);
      const bare = await tokensOf(page, names);
      await setTheme(page, 'dark');
      const dark = await tokensOf(page, names);
      assert.deepEqual(bare, dark, 'no attribute draws the dark theme');
      assert.equal(dark['--violet'], '#6ea0ff');
      assert.equal(dark['--accent'], '#2f6feb');
      assert.equal(dark['--bg'], '#0c1426');
      assert.equal(dark['--chip-ink'], dark['--ink-2']);
      assert.notEqual(dark['--ink-2'], light['--ink-2']);

      // document.fonts.check() is true even for a missing face: look for one that loaded.
      await page.evaluate(() => document.fonts.ready);
      const loaded = await page.evaluate(() =>
        [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Inter Variable' && f.status === 'loaded').length,
      );
      assert.ok(loaded > 0, 'no Inter Variable face loaded');
      const bodyFont = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
      assert.match(bodyFont, /Inter Variable/);

      const origin = new URL(page.url()).origin;
      const fontFiles = responses.filter((r) => /\.woff2$/.test(r.url));
      assert.ok(fontFiles.length > 0, 'no font file was fetched');
      for (const file of fontFiles) {
        assert.equal(new URL(file.url).origin, origin);
        assert.match(new URL(file.url).pathname, /^\/assets\/inter-[a-z-]+-opsz-normal-[\w-]+\.woff2$/);
        assert.equal(file.status, 200);
      }
      const away = requests.filter((url) => !url.startsWith('data:') && new URL(url).origin !== origin);
      assert.deepEqual(away, [], 'requests that left the origin');

      // The signs outside Inter's subsets have a face of their own: each sign it
      // declares is drawn from it, not from a system font (as a glyph missing
      // from its file would be).
      const declared = await page.evaluate(() =>
        [...document.styleSheets]
          .flatMap((sheet) => [...sheet.cssRules])
          .filter((rule) => rule instanceof CSSFontFaceRule && rule.style.getPropertyValue('src').includes('/inter-symbols-'))
          .map((rule) => rule.style.getPropertyValue('unicode-range')),
      );
      const signs = declared
        .flatMap((range) => range.split(','))
        .map((part) => String.fromCodePoint(parseInt(part.trim().replace(/^U\+/i, ''), 16)));
      assert.ok(signs.includes('≈'), `no face declares ≈: ${declared.join(' | ')}`);
      await page.evaluate(async (text) => {
        const probe = document.createElement('p');
        probe.id = 'isaret-sinamasi';
        probe.textContent = text;
        document.body.append(probe);
        await document.fonts.load('16px "Inter Variable"', text);
      }, signs.join(''));
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('DOM.enable');
      await cdp.send('CSS.enable');
      const { root } = await cdp.send('DOM.getDocument');
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#isaret-sinamasi' });
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      assert.deepEqual(fonts.map((font) => font.familyName), ['Inter Variable'], signs.join(' '));
    },
  },
  {
    name: 'card faces drop program and owner at 250px; the main area widens with the sidebar collapsed',
    store: 'demo',
    run: async ({ page, host }) => {
      await openDemo(page, host);
      const measured = await page.evaluate(() => {
        const probe = document.createElement('div');
        probe.innerHTML = `
          <div class="ky" style="width:250px"><div class="ky-face"><div class="ky-top">
            <span class="ky-bank"><b>Garanti</b><i>Bonus</i></span></div>
            <div class="ky-bottom"><span class="ky-name"><b>Ayşe</b><i>Kişisel</i></span></div></div></div>
          <div class="ky" style="width:251px"><div class="ky-face"><div class="ky-top">
            <span class="ky-bank"><b>Garanti</b><i>Bonus</i></span></div>
            <div class="ky-bottom"><span class="ky-name"><b>Ayşe</b><i>Kişisel</i></span></div></div></div>
          <div class="window" style="width:2200px"><aside class="sidebar"></aside><main><div class="ekran"><div class="screen"></div></div></main></div>`;
        document.body.append(probe);
        const [small, large] = [...probe.querySelectorAll('.ky')];
        const shown = (face) => [...face.querySelectorAll('i')].map((i) => getComputedStyle(i).display);
        const face = large.querySelector('.ky-face');
        const window = probe.querySelector('.window');
        const screen = probe.querySelector('.screen');
        const wide = screen.getBoundingClientRect().width;
        window.classList.add('kenar-dar');
        const collapsed = screen.getBoundingClientRect().width;
        const sidebar = probe.querySelector('.sidebar').getBoundingClientRect().width;
        return {
          small: shown(small),
          large: shown(large),
          ratio: face.getBoundingClientRect().width / face.getBoundingClientRect().height,
          wide,
          collapsed,
          sidebar,
        };
      });
      assert.deepEqual(measured.small, ['none', 'none']);
      assert.ok(!measured.large.includes('none'), `shown at 251px: ${measured.large}`);
      assert.ok(Math.abs(measured.ratio - 85.6 / 53.98) < 0.01, `card proportions ${measured.ratio}`);
      assert.equal(measured.wide, 1280);
      assert.equal(measured.collapsed, 1520);
      assert.equal(measured.sidebar, 64);
    },
  },
];
