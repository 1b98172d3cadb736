// Adding items as a user does: the add sheet, a form, and the new item's
// drawer the form gives way to.

import { waitFor } from './checks.mjs';

/** Opens the add sheet and the form of the tile whose text holds `tile`. */
export async function openAddForm(page, tile) {
  await page.locator('button.add').click();
  await page.locator('.ek-tile', { hasText: tile }).click();
  await page.locator('#ek-form').waitFor();
}

/** Submits the open form; resolves once the new item's drawer shows. */
export async function submitToDrawer(page) {
  await page.locator('.ek-submit').click();
  await page.locator('.modal.drawer').waitFor();
}

/** Closes the open drawer (or sheet) with Escape and waits until no layer is left. */
export async function closeLayer(page) {
  await page.keyboard.press('Escape');
  await waitFor(async () => (await page.locator('.modal').count()) === 0, 'the drawer to close');
}

/** Submits the open form and closes the new item's drawer. */
export async function submitAndClose(page) {
  await submitToDrawer(page);
  await closeLayer(page);
}

/**
 * Types a personal debt into its open form: to `person`, `amount` in `unit`,
 * open-ended, or in `count` installments of `installment` from `first`.
 */
export async function typePersonalDebt(page, { person, unit, amount, installment, count, first }) {
  await page.locator('#ek-person').fill(person);
  await page.locator('#ek-unit').selectOption(unit);
  await page.locator('#ek-amount').fill(amount);
  if (installment === undefined) {
    await page.locator('.ek-seg-opt', { hasText: 'Vadesiz' }).click();
    return;
  }
  await page.locator('.ek-seg-opt', { hasText: 'Taksitli' }).click();
  await page.locator('#ek-inst').fill(installment);
  await page.locator('#ek-count').fill(count);
  await page.locator('#ek-first').fill(first);
}
