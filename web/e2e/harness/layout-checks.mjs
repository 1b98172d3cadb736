// What every window size owes every user: controls inside the window, rows
// inside their sheet, labels that do not sit on each other, and no serious or
// critical finding of axe-core.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { check } from './checks.mjs';
import { imageDataOf } from './qr-photo.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** The sidebar's theme switch set to `theme` ("Koyu" or "Açık"), and the page in it. */
export async function chooseTheme(page, theme) {
  await page.locator('.sidebar').getByRole('radio', { name: theme }).click();
  await page.waitForFunction((dark) => (document.documentElement.dataset.theme === 'dark') === dark, theme === 'Koyu');
}

/**
 * Transitions started by a theme or screen change have ended, so colours are
 * final. Asked as "none running", not "none listed": a screen left for
 * another may be laid out, hidden, only after the theme has changed (on a
 * slow machine), and Chromium lists its transitions, finished, until that
 * screen is styled again.
 */
export async function settled(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getComputedTiming().iterations === Infinity),
  );
}

/**
 * The serious and critical axe findings inside `selector`, one line each.
 * The rule that the accessible name holds the visible text is experimental in
 * axe and off by default: voice control users say what they see, so it is on.
 */
export async function seriousFindings(page, selector = 'body') {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(`${axeSource};0`);
  return page.evaluate(async (context) => {
    const { violations } = await window.axe.run(context, {
      resultTypes: ['violations'],
      rules: { 'label-content-name-mismatch': { enabled: true } },
    });
    return violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 4).map((n) => `${n.html.slice(0, 300)} ${n.any[0]?.message ?? ''}`).join(' | ')}`);
  }, selector);
}

export async function checkAccessible(page, where, selector) {
  const findings = await seriousFindings(page, selector);
  check(findings.length === 0, `${where}:\n  ${findings.join('\n  ')}`);
}

/** `checkAccessible`, and the contrast of the text axe could not judge, measured from the pixels. */
export async function checkAccessibleAndLegible(page, where, selector) {
  const findings = [...(await seriousFindings(page, selector)), ...(await lowContrastText(page, selector)).map((line) => `low contrast: ${line}`)];
  check(findings.length === 0, `${where}:\n  ${findings.join('\n  ')}`);
}

/**
 * What the light look leaves out, found in the page: a shadow drawn with a
 * blur (a box's, a text's, or a filter's), a backdrop filter, and a
 * gradient under the page, the sidebar, the main area or a panel. One line
 * each.
 */
export function heavyPaint(page) {
  return page.evaluate(() => {
    const name = (el) => `${el.tagName.toLowerCase()}${typeof el.className === 'string' && el.className.trim() ? `.${el.className.trim().split(/\s+/).join('.')}` : ''}`;
    // Each shadow of a list, its colour taken out: x, y, then the blur.
    const blurred = (shadows) =>
      shadows !== 'none' &&
      shadows
        .replace(/[a-z-]+\([^)]*\)/g, '')
        .split(',')
        .some((shadow) => parseFloat(shadow.trim().split(/\s+/)[2] ?? '0') > 0);
    const found = [];
    for (const el of document.querySelectorAll('*')) {
      for (const part of [null, '::before', '::after']) {
        const style = getComputedStyle(el, part);
        // A pseudo-element without content is not drawn, whatever it inherits.
        if (part !== null && (style.content === 'none' || style.content === 'normal')) continue;
        const where = `${name(el)}${part ?? ''}`;
        if (blurred(style.boxShadow)) found.push(`${where}: box-shadow ${style.boxShadow}`);
        if (blurred(style.textShadow)) found.push(`${where}: text-shadow ${style.textShadow}`);
        if (/blur|drop-shadow/.test(style.filter)) found.push(`${where}: filter ${style.filter}`);
        if (style.backdropFilter !== 'none') found.push(`${where}: backdrop-filter ${style.backdropFilter}`);
      }
    }
    const flat = [document.body, ...document.querySelectorAll('.window, .window > aside, .window > main, .panel, .sd, .ilk-adimlar, .modal')];
    for (const el of flat) {
      const image = getComputedStyle(el).backgroundImage;
      if (image.includes('gradient')) found.push(`${name(el)}: background ${image.slice(0, 80)}`);
    }
    return found;
  });
}

/** The top bar's controls that reach past the main area or the window. */
export function topBarOverflow(page) {
  return page.evaluate(() => {
    const main = document.querySelector('.window > main');
    const style = getComputedStyle(main);
    const right = Math.min(main.getBoundingClientRect().right - parseFloat(style.paddingRight), window.innerWidth);
    return [...document.querySelectorAll('.topbar button, .topbar input')]
      .filter((el) => el.getBoundingClientRect().right > right + 0.5)
      .map((el) => `${(el.textContent || el.getAttribute('placeholder') || el.className).trim()} ends at ${Math.round(el.getBoundingClientRect().right)} px, the area at ${Math.round(right)} px`);
  });
}

/** Elements inside the open sheet (`.modal`) that are wider than its body or cut off inside it. */
export function sheetOverflow(page) {
  return page.evaluate(() => {
    const body = document.querySelector('.modal .modal-body');
    const box = body.getBoundingClientRect();
    const found = [];
    if (body.scrollWidth > body.clientWidth + 1) found.push(`the body scrolls sideways (${body.scrollWidth} > ${body.clientWidth} px)`);
    for (const el of body.querySelectorAll('.ek-row, .ek-field, .ek-input, select, input, button')) {
      const r = el.getBoundingClientRect();
      if (r.width === 0) continue;
      const name = `${el.tagName.toLowerCase()}.${el.className} "${(el.textContent || el.id).trim().slice(0, 40)}"`;
      if (r.right > box.right + 0.5) found.push(`${name} ends ${Math.round(r.right - box.right)} px past the sheet`);
      else if (el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).overflowX !== 'visible') found.push(`${name} cuts its content`);
    }
    return found;
  });
}

/** Pairs of the given elements whose boxes overlap. */
export function overlappingBoxes(page, selector) {
  return page.evaluate((sel) => {
    const boxes = [...document.querySelectorAll(sel)].map((el) => ({ text: el.textContent, r: el.getBoundingClientRect() }));
    const pairs = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = i + 1; j < boxes.length; j++) {
        const [a, b] = [boxes[i].r, boxes[j].r];
        if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) pairs.push(`"${boxes[i].text}" and "${boxes[j].text}"`);
      }
    }
    return pairs;
  });
}

/**
 * Text that is cut off without saying so. A box that clips its text sideways
 * must end it in an ellipsis and carry the whole text in its title; one that
 * clips lines must clamp them (which draws the ellipsis) and carry the title
 * too. Text that runs past the window is cut as well. Text may stand out of
 * its own box where nothing clips it (a label over a chart's bar); whether it
 * then lies on other text is `overlappingText`'s question. Scrolling boxes,
 * form controls and text kept for screen readers only are left out.
 */
export function cutText(page, selector = 'body') {
  return inPage(page, selector, (sel, shownText) => {
    const words = (text) => text.replace(/\s+/g, ' ').trim();
    const scrolls = (v) => v === 'auto' || v === 'scroll';
    const clips = (v) => v === 'hidden' || v === 'clip';
    const tag = (el) => `${el.tagName.toLowerCase()}${typeof el.className === 'string' && el.className.trim() ? `.${el.className.trim().split(/\s+/).join('.')}` : ''}`;
    const describe = (el) => {
      const named = el.className ? null : el.parentElement?.closest('[class]');
      return `${named ? `${tag(named)} ` : ''}${tag(el)} "${words(el.textContent).slice(0, 60)}"`;
    };
    const titled = (el) => el.getAttribute('title') === words(el.textContent);
    const found = new Map();
    for (const { holder, box: text } of shownText(sel)) {
      if (holder.closest('input, select, textarea')) continue;
      let clipped = false;
      for (let box = holder; box && box !== document.documentElement && !clipped; box = box.parentElement) {
        const style = getComputedStyle(box);
        const r = box.getBoundingClientRect();
        if (clips(style.overflowX) && (text.right > r.right + 1 || text.left < r.left - 1)) {
          clipped = true;
          if (style.textOverflow !== 'ellipsis' || !titled(box)) found.set(box, `${describe(box)} cuts its text sideways by ${Math.round(Math.max(text.right - r.right, r.left - text.left))} px${style.textOverflow === 'ellipsis' ? ' without a title of the whole text' : ' without an ellipsis'}`);
        } else if (clips(style.overflowY) && text.bottom > r.bottom + 1) {
          clipped = true;
          if (style.webkitLineClamp === 'none' || !titled(box)) found.set(box, `${describe(box)} cuts its text below by ${Math.round(text.bottom - r.bottom)} px`);
        } else if (scrolls(style.overflowX) || scrolls(style.overflowY)) {
          clipped = true;
        }
      }
      if (!clipped && (text.right > window.innerWidth + 1 || text.left < -1)) found.set(holder, `${describe(holder)} runs out of the window`);
    }
    return [...found.values()];
  });
}

/**
 * Lines of text drawn over other text inside `selector`: each pair of text
 * lines whose boxes share more than a sliver, where neither lies under
 * something that hides it (the cards of a deck cover each other on purpose).
 */
export function overlappingText(page, selector = 'body') {
  return inPage(page, selector, (sel, shownText) => {
    const lines = shownText(sel).flatMap(({ holder, node, lines: rects }) => rects.map((r) => ({ holder, node, text: node.data.trim(), r })));
    const onTop = (el, x, y) => {
      const top = document.elementFromPoint(x, y);
      return !top || top === el || el.contains(top) || top.contains(el);
    };
    const pairs = [];
    for (let i = 0; i < lines.length; i++) {
      for (let j = i + 1; j < lines.length; j++) {
        const [a, b] = [lines[i], lines[j]];
        if (a.node === b.node) continue;
        const left = Math.max(a.r.left, b.r.left);
        const top = Math.max(a.r.top, b.r.top);
        const w = Math.min(a.r.right, b.r.right) - left;
        const h = Math.min(a.r.bottom, b.r.bottom) - top;
        if (w <= 2 || h <= Math.min(a.r.height, b.r.height) / 3) continue;
        const [x, y] = [left + w / 2, top + h / 2];
        if (!onTop(a.holder, x, y) || !onTop(b.holder, x, y)) continue;
        pairs.push(`"${a.text.slice(0, 40)}" and "${b.text.slice(0, 40)}"`);
      }
    }
    return pairs;
  });
}

/**
 * The text nodes inside `selector` that are drawn: each with its element, its
 * line boxes and the box around them. Text in something hidden, see-through or
 * kept for screen readers only (a box of a pixel or clipped to nothing), and
 * the text of scripts, styles and options, is not drawn.
 */
function shownText(sel) {
  const forReadersOnly = (el) => {
    for (let up = el; up; up = up.parentElement) {
      const r = up.getBoundingClientRect();
      if (r.width <= 1 || r.height <= 1 || getComputedStyle(up).clipPath === 'inset(50%)') return true;
    }
    return false;
  };
  const found = [];
  const walker = document.createTreeWalker(document.querySelector(sel), NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const holder = node.parentElement;
    if (!holder || !node.data.trim() || holder.closest('svg, script, style, option')) continue;
    if (!holder.checkVisibility({ opacityProperty: true, visibilityProperty: true }) || forReadersOnly(holder)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const whole = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
    if (whole.length === 0) continue;
    const box = {
      left: Math.min(...whole.map((r) => r.left)),
      right: Math.max(...whole.map((r) => r.right)),
      top: Math.min(...whole.map((r) => r.top)),
      bottom: Math.max(...whole.map((r) => r.bottom)),
    };
    // What is left of each line inside the boxes that clip it.
    const lines = whole
      .map((r) => {
        const seen = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        for (let up = holder; up; up = up.parentElement) {
          const style = getComputedStyle(up);
          const c = up.getBoundingClientRect();
          if (style.overflowX !== 'visible') [seen.left, seen.right] = [Math.max(seen.left, c.left), Math.min(seen.right, c.right)];
          if (style.overflowY !== 'visible') [seen.top, seen.bottom] = [Math.max(seen.top, c.top), Math.min(seen.bottom, c.bottom)];
        }
        return { ...seen, width: seen.right - seen.left, height: seen.bottom - seen.top };
      })
      .filter((r) => r.width > 0 && r.height > 0);
    found.push({ node, holder, lines, box });
  }
  return found;
}

/** Runs `check(selector, shownText)` in the page. */
function inPage(page, selector, check) {
  return page.evaluate(`(${check})(${JSON.stringify(selector)}, ${shownText})`);
}

/**
 * Selects that cannot show each of their options whole, each with its widest
 * option. A select is as wide as its widest option when nothing sets its
 * width: a copy holding one option, left to that width beside the real one,
 * measures what the option needs.
 */
export function clippedSelectOptions(page, selector) {
  return page.evaluate((sel) => {
    const found = [];
    for (const select of document.querySelectorAll(`${sel} select`)) {
      const width = select.getBoundingClientRect().width;
      let widest = { text: '', needed: 0 };
      for (const option of select.options) {
        const probe = select.cloneNode(false);
        probe.removeAttribute('id');
        probe.append(new Option(option.text));
        probe.style.cssText = 'position:absolute;visibility:hidden;width:auto;min-width:0;max-width:none';
        select.after(probe);
        const needed = probe.getBoundingClientRect().width;
        probe.remove();
        if (needed > widest.needed) widest = { text: option.text, needed };
      }
      if (widest.needed > width + 0.5) {
        found.push(`${select.getAttribute('aria-label')}: "${widest.text}" needs ${Math.ceil(widest.needed)} px, has ${Math.floor(width)} px`);
      }
    }
    return found;
  }, selector);
}

/**
 * Text whose contrast axe cannot judge (text on a gradient, an image or
 * something else drawn behind it: its "incomplete" answers), measured from
 * the pixels. Each such text is hidden for a moment while the window is
 * photographed, then its colour is weighed against the pixels behind its
 * glyphs. It needs 4.5:1, or 3:1 for large text (24 px, or 18.66 px bold),
 * against nine in ten of those pixels: a hairline border or a dot behind a
 * few of them does not decide. Returns one line per text that falls short.
 */
export async function lowContrastText(page, selector = 'body') {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(`${axeSource};0`);
  let pending = await page.evaluate(async (context) => {
    const { incomplete } = await window.axe.run(context, { runOnly: ['color-contrast'], resultTypes: ['incomplete'] });
    const elements = incomplete.flatMap((result) => result.nodes).flatMap((node) => (node.target.length === 1 ? [document.querySelector(node.target[0])] : []));
    if (!document.getElementById('kontrast-olcum')) {
      const style = document.createElement('style');
      style.id = 'kontrast-olcum';
      style.textContent =
        '[data-kontrast-gizli], [data-kontrast-gizli] * { color: transparent !important; -webkit-text-fill-color: transparent !important; text-shadow: none !important; }' +
        ' text[data-kontrast-gizli], [data-kontrast-gizli] tspan { fill: transparent !important; stroke: transparent !important; }';
      document.head.append(style);
    }
    return elements.filter(Boolean).map((el, k) => {
      el.dataset.kontrast = String(k);
      return k;
    });
  }, selector);
  const findings = [];
  while (pending.length > 0) {
    // The first text still to measure, scrolled into view with every other one it shows.
    const shown = await page.evaluate(async (first) => {
      document.querySelector(`[data-kontrast="${first}"]`).scrollIntoView({ block: 'center', inline: 'nearest' });
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const inView = (r) => r.top >= 0 && r.left >= 0 && r.bottom <= window.innerHeight && r.right <= window.innerWidth;
      return [...document.querySelectorAll('[data-kontrast]')].flatMap((el) => {
        const r = el.getBoundingClientRect();
        return el.dataset.kontrast === String(first) || (r.width > 0 && inView(r)) ? [Number(el.dataset.kontrast)] : [];
      });
    }, pending[0]);
    const texts = await page.evaluate((ids) => {
      const large = (style) => parseFloat(style.fontSize) >= 24 || (parseFloat(style.fontSize) >= 18.66 && Number(style.fontWeight) >= 700);
      const texts = ids.map((id) => {
        const el = document.querySelector(`[data-kontrast="${id}"]`);
        const style = getComputedStyle(el);
        let opacity = 1;
        for (let up = el; up; up = up.parentElement) opacity *= Number(getComputedStyle(up).opacity);
        const rects = [...el.childNodes]
          .filter((node) => node.nodeType === Node.TEXT_NODE && node.data.trim() !== '')
          .flatMap((node) => {
            const range = document.createRange();
            range.selectNodeContents(node);
            return [...range.getClientRects()].map((r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom }));
          })
          .filter((r) => r.right - r.left >= 1 && r.bottom - r.top >= 1);
        return {
          id,
          what: `${el.tagName.toLowerCase()}.${[...el.classList].join('.')} "${el.textContent.replace(/\s+/g, ' ').trim().slice(0, 40)}"`,
          // Text of a drawing is painted in its fill.
          color: el instanceof SVGElement && /^(rgb|#)/.test(style.fill) ? style.fill : style.color,
          opacity: el instanceof SVGElement ? opacity * Number(style.fillOpacity) : opacity,
          needed: large(style) ? 3 : 4.5,
          rects,
        };
      });
      // Hidden once every colour is read: the styles are live, and a text may hold another.
      for (const id of ids) document.querySelector(`[data-kontrast="${id}"]`).dataset.kontrastGizli = '';
      return texts;
    }, shown);
    const png = await page.screenshot({ animations: 'disabled', caret: 'hide' });
    // Run in the page, as the texts are shown again: each text's colour against the photographed pixels.
    const measure = async (photo, texts) => {
      for (const el of document.querySelectorAll('[data-kontrast-gizli]')) delete el.dataset.kontrastGizli;
      const { width, height, data: pixels } = await photo;
      const probe = document.createElement('canvas').getContext('2d');
      const rgba = (color) => {
        probe.fillStyle = '#000';
        probe.fillStyle = color;
        const hex = probe.fillStyle;
        if (hex.startsWith('#')) return [1, 3, 5].map((k) => parseInt(hex.slice(k, k + 2), 16)).concat(1);
        const [r, g, b, a = 1] = hex.match(/[\d.]+/g).map(Number);
        // color(srgb …) gives its channels from 0 to 1.
        return hex.startsWith('color(') ? [r * 255, g * 255, b * 255, a] : [r, g, b, a];
      };
      const luminance = ([r, g, b]) =>
        [r, g, b].map((c) => ((c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)).reduce((sum, c, k) => sum + c * [0.2126, 0.7152, 0.0722][k], 0);
      const contrast = (a, b) => {
        const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
        return (x + 0.05) / (y + 0.05);
      };
      const found = [];
      for (const text of texts) {
        const [r, g, b, a] = rgba(text.color);
        const alpha = a * text.opacity;
        const ratios = [];
        for (const rect of text.rects) {
          for (let y = Math.max(0, Math.floor(rect.top)); y < Math.min(height, Math.ceil(rect.bottom)); y += 1) {
            for (let x = Math.max(0, Math.floor(rect.left)); x < Math.min(width, Math.ceil(rect.right)); x += 1) {
              const at = (y * width + x) * 4;
              const behind = [pixels[at], pixels[at + 1], pixels[at + 2]];
              const ink = [r, g, b].map((c, k) => c * alpha + behind[k] * (1 - alpha));
              ratios.push(contrast(ink, behind));
            }
          }
        }
        if (ratios.length === 0) continue;
        ratios.sort((p, q) => p - q);
        const ratio = ratios[Math.floor(ratios.length / 10)];
        if (ratio < text.needed) found.push(`${text.what}: ${ratio.toFixed(2)}:1, needs ${text.needed}:1`);
      }
      return found;
    };
    const short = await page.evaluate(`(${measure})((${imageDataOf})(${JSON.stringify(png.toString('base64'))}), ${JSON.stringify(texts)})`);
    findings.push(...short);
    pending = pending.filter((id) => !shown.includes(id));
  }
  await page.evaluate(() => {
    for (const el of document.querySelectorAll('[data-kontrast]')) delete el.dataset.kontrast;
  });
  return findings;
}
