// The steps of the sharing sheet as a user takes them against the real
// service: opening it from Settings, signing in with the code the service
// mailed, turning sync on, and a second computer in a home of its own.

import { rm } from 'node:fs/promises';
import { check, waitFor } from './checks.mjs';
import { newHome, startHost } from './host.mjs';
import { mailNames, waitForCode } from './mail-drop.mjs';

/** One profile holding one card, as the sharing tests start from. */
export const seeded = () => ({
  portfolio: {
    owners: [{ id: 'kisisel', name: 'Kişisel', color: '#19b5a8' }],
    cards: [
      {
        owner_id: 'kisisel',
        account: {
          source_id: 'kart-1',
          limit: 5_000_000,
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ],
  },
  labels: new Map([['kart-1', { name: 'Mavi Kart' }]]),
});

export const sheetOf = (page) => page.locator('.modal.sheet');
export const heading = (page, text) => sheetOf(page).locator('h3', { hasText: text });

/** Settings, then its sharing row, as the user opens the sheet. */
export async function openSharing(page) {
  await page.locator('.window').waitFor();
  await page.locator('aside button', { hasText: 'Ayarlar' }).click();
  await page.locator('.modal button', { hasText: 'Paylaşım ve eşitleme' }).first().click();
  await sheetOf(page).locator('.modal-head h2', { hasText: 'Paylaşım ve eşitleme' }).waitFor();
}

/** Signs in through the sheet with the code the service mailed, by keyboard. */
export async function signIn(page, backend, eposta) {
  const sheet = sheetOf(page);
  const before = await mailNames(backend.mailDrop);
  const email = sheet.locator('input[type="email"]');
  await email.fill(eposta);
  await email.press('Enter');
  const code = sheet.getByPlaceholder('123456 ya da bağlantıyı yapıştır');
  await code.waitFor();
  check(await code.evaluate((el) => el === document.activeElement), 'the code field did not take the focus');
  await code.fill(await waitForCode(backend.mailDrop, eposta, before, 15_000));
  await code.press('Enter');
}

/** A new account: its recovery code, "Kaydettim", then sync on. Yields the recovery code. */
export async function newAccountSyncOn(page, backend, eposta) {
  await openSharing(page);
  await signIn(page, backend, eposta);
  await heading(page, 'Hesap kurtarma kodun').waitFor();
  const recovery = await sheetOf(page).locator('code.py-kod').textContent();
  check(/^([A-Z0-9]{4}-){5}[A-Z0-9]{4}$/.test(recovery), `recovery code ${recovery}`);
  await sheetOf(page).getByRole('button', { name: 'Kaydettim' }).click();
  await heading(page, 'Eşitlemeyi ve paylaşımı aç').waitFor();
  await sheetOf(page).getByRole('button', { name: 'Eşitlemeyi aç' }).click();
  await sheetOf(page).locator('.py-durum b', { hasText: /^Eşitlendi$/ }).waitFor();
  return recovery;
}

/** A computer of its own: a test host on a fresh home and a page on its vault, reaching the service. */
export async function otherComputer(t, backend, seed) {
  const home = await newHome();
  const host = await startHost(home, { backend: backend.url });
  if (seed) {
    const { seedVault } = await import('./seed.mjs');
    await seedVault(host, seed);
  }
  const page = await t.openPage(host, 'vault');
  return { page, host, remove: () => rm(home, { recursive: true, force: true }) };
}

/** A computer joins the account with its recovery code, as typed; the sheet then offers to turn sync on. */
export async function joinWithRecoveryCode(page, backend, eposta, code) {
  await openSharing(page);
  await signIn(page, backend, eposta);
  await heading(page, 'Bu bilgisayarı bağla').waitFor();
  const field = sheetOf(page).getByPlaceholder('XXXX-XXXX-XXXX-XXXX-XXXX-XXXX');
  await field.fill(code);
  await field.press('Enter');
  await heading(page, 'Eşitlemeyi ve paylaşımı aç').waitFor();
}

/** A second computer joins with the recovery code and turns sync on; yields it once its first pass ended. */
export async function secondComputerSyncOn(t, backend, eposta, code) {
  const second = await otherComputer(t, backend);
  await joinWithRecoveryCode(second.page, backend, eposta, code);
  await sheetOf(second.page).getByRole('button', { name: 'Eşitlemeyi aç' }).click();
  await sheetOf(second.page).locator('.py-durum b', { hasText: /^Eşitlendi$/ }).waitFor();
  return second;
}

/** Settings and the sharing sheet closed, by keyboard. */
export async function closeSharing(page) {
  await page.keyboard.press('Escape');
  await page.locator('.modal-head h2', { hasText: 'Ayarlar' }).waitFor();
  await page.keyboard.press('Escape');
  await page.locator('.modal').first().waitFor({ state: 'detached' });
}

/** The sync state the computer's vault holds. */
export const syncState = async (host) => (await host.records()).find((r) => r.entity === 'yerel' && r.id === 'esitleme.durum')?.data.v ?? null;

/** "Şimdi eşitle" in the open sheet, and the end of a pass after it. */
export async function passNow(page, host) {
  const before = (await syncState(host))?.son_esitleme;
  await sheetOf(page).getByRole('button', { name: 'Şimdi eşitle' }).click();
  await waitFor(async () => (await syncState(host))?.son_esitleme !== before, 'a pass to end');
}
