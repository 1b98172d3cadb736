// The sharing sheet against the real service (pelko-server on PostgreSQL),
// tried as a new user would: codes read from the service's mail, a second
// computer in a home of its own, an invited accountant, and a phone that
// reads the QR code from a screenshot. The harness starts the service for
// each test; every test host relays the page's calls to it.

import { check, same, waitFor } from '../harness/checks.mjs';
import { photographQr } from '../harness/qr-photo.mjs';
import { heading, joinWithRecoveryCode, newAccountSyncOn, openSharing, otherComputer, seeded, sheetOf, signIn } from '../harness/sharing-steps.mjs';
import { signInByMailDrop } from '../phone-peer.mjs';

const owner = 'ayse@example.com';
const accountant = 'muhasebe@example.com';

/** Runs `body` with the test's service. */
const withBackend = (body) => (t) => body(t, t.backend);

/** The text of the pairing QR code on the page, read from a screenshot of it. */
async function qrTextOn(page) {
  const read = await photographQr(page, sheetOf(page).locator('svg.py-karekod[role="img"]'));
  check(read !== null, 'the QR code could not be read from the screenshot');
  return read;
}

export default [
  {
    name: 'first computer: a new account, its recovery code, sync on; a second computer opens it with the code in lower case and blanks',
    store: 'vault',
    seed: seeded,
    backend: true,
    run: withBackend(async (t, backend) => {
      const recovery = await newAccountSyncOn(t.page, backend, owner);
      // Another pass may follow at once ("Eşitleniyor…"); once the passes settle the line names the last one's time.
      await sheetOf(t.page)
        .locator('.py-durum small', { hasText: /^ayse@example\.com · son eşitleme \d\d:\d\d$/ })
        .first()
        .waitFor();

      const second = await otherComputer(t, backend);
      try {
        await joinWithRecoveryCode(second.page, backend, owner, recovery.toLowerCase().replaceAll('-', ' '));
        await sheetOf(second.page).getByRole('button', { name: 'Eşitlemeyi aç' }).click();
        // The empty computer brings no profile of its own: the one it shows came with the first pass, in its owner role.
        await sheetOf(second.page).locator('.py-sahip h3', { hasText: 'Kişisel' }).waitFor();
        await sheetOf(second.page).locator('.py-durum b', { hasText: /^Eşitlendi$/ }).waitFor();
        same(await sheetOf(second.page).locator('.py-sahip .py-rol').first().textContent(), 'Rolün: Yönetici', 'role on the second computer');

        // The account holds one unit and one profile record, and after a further pass each computer still shows one profile.
        const account = await signInByMailDrop({ url: backend.url, anahtar: backend.anahtar, eposta: owner, mailDrop: backend.mailDrop });
        same((await account.read(`uyelikler?select=birim&kullanici=eq.${account.userId}`)).length, 1, 'units of the account');
        same((await account.read('kayitlar?select=id&varlik=eq.owners')).length, 1, 'profile records on the server');
        for (const page of [t.page, second.page]) {
          await sheetOf(page).getByRole('button', { name: 'Şimdi eşitle' }).click();
          await sheetOf(page).locator('.py-durum b', { hasText: /^Eşitlendi$/ }).waitFor();
          same(await sheetOf(page).locator('.py-sahip h3').allTextContents(), ['Kişisel'], 'profiles shown');
        }
      } finally {
        await second.remove();
      }
    }),
  },
  {
    name: 'the owner invites an accountant, who signs in; after the owner\'s next pass the row reads "Etkin" and the accountant sees the profile',
    store: 'vault',
    seed: seeded,
    backend: true,
    run: withBackend(async (t, backend) => {
      const page = t.page;
      await newAccountSyncOn(page, backend, owner);
      const panel = sheetOf(page).locator('.py-sahip', { hasText: 'Kişisel' });
      await panel.locator('.py-eposta', { hasText: `${owner} (sen)` }).waitFor();
      await panel.getByLabel('Kişisel için davet e-postası').fill(accountant);
      same(await panel.getByLabel('Rol').inputValue(), 'muhasebeci', 'the default invite role');
      await panel.getByLabel('Kişisel için davet e-postası').press('Enter');
      const row = panel.locator('li', { hasText: accountant });
      await row.locator('.py-durum-etiket', { hasText: 'Davet gönderildi' }).waitFor();

      const other = await otherComputer(t, backend);
      try {
        await newAccountSyncOn(other.page, backend, accountant);
        await sheetOf(page).getByRole('button', { name: 'Şimdi eşitle' }).click();
        await row.locator('.py-durum-etiket', { hasText: /^Etkin$/ }).waitFor();

        await sheetOf(other.page).getByRole('button', { name: 'Şimdi eşitle' }).click();
        // The shared profile, beside the accountant's own.
        const shared = sheetOf(other.page).locator('.py-sahip', { has: other.page.locator('.py-rol', { hasText: 'Rolün: Muhasebeci' }) });
        await shared.waitFor();
        same(await shared.locator('h3').textContent(), 'Kişisel', 'the shared profile');
        await shared.locator('li', { hasText: owner }).locator('.py-rol', { hasText: 'Yönetici' }).waitFor();
        // Not an owner: role labels only, no invitation.
        same(await shared.locator('select').count(), 0, 'role choices shown to the accountant');
        same(await shared.locator('.py-davet').count(), 0, 'invitation shown to the accountant');
      } finally {
        await other.remove();
      }
    }),
  },
  {
    name: 'the phone takes the key from the QR code of one computer and hands it to another that waits for it',
    store: 'vault',
    seed: seeded,
    backend: true,
    run: withBackend(async (t, backend) => {
      await newAccountSyncOn(t.page, backend, owner);
      const phone = await signInByMailDrop({ url: backend.url, anahtar: backend.anahtar, eposta: owner, mailDrop: backend.mailDrop });

      await sheetOf(t.page).getByRole('button', { name: 'Karekod göster' }).click();
      const kimlik = await phone.takeIdentity(await qrTextOn(t.page));
      await heading(t.page, 'Telefon bağlandı').waitFor();

      const second = await otherComputer(t, backend);
      try {
        await openSharing(second.page);
        await signIn(second.page, backend, owner);
        await sheetOf(second.page).getByRole('button', { name: 'Telefondan karekodla bağla' }).click();
        const qr = await qrTextOn(second.page);
        await phone.giveIdentity(qr, kimlik);
        // Storing the identity moves the sheet on; the used pairing row is gone.
        await heading(second.page, 'Eşitlemeyi ve paylaşımı aç').waitFor();
        await waitFor(async () => (await phone.readRow(qr.split(':')[2])) === null, 'the used pairing row to be deleted');
      } finally {
        await second.remove();
      }
    }),
  },
];
