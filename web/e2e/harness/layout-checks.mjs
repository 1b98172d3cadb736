// What every window size owes every user: controls inside the window, rows
// inside their sheet, labels that do not sit on each other, and no serious or
// critical finding of axe-core.

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { check } from './checks.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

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
  }, selector);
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
