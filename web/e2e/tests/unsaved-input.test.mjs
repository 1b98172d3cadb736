// Typed input is never thrown away unasked: every add form, typed into and
// closed by Escape or by ×, asks first, and "Düzenlemeye dön" (or Escape)
// keeps the text and the focus where they were. The pay dialog and the edit
// sheet opened from a drawer close back to that drawer.

import { same, waitFor } from '../harness/checks.mjs';
import { checkAccessible } from '../harness/layout-checks.mjs';

const QUESTION = 'Girdiklerin kaydedilmedi. Kapatırsan kaybolur.';

// Each add form by its tile's title, and a text field it starts with.
const FORMS = [
  ['Kart', '#ek-name'],
  ['Hesap (KMH)', '#ek-name'],
  ['Kredi', '#ek-name'],
  ['Taksit', '#ek-name'],
  ['Çek / Senet', '#ek-party'],
  ['Düzenli ödeme', '#ek-name'],
  ['Kişiye borç', '#ek-person'],
];

async function openAddForm(page, title) {
  await page.locator('button.add').click();
  await page.locator('.ek-tile', { has: page.locator('b', { hasText: new RegExp(`^${title.replace(/[()/]/g, '\\$&')}$`) }) }).click();
  await page.locator('#ek-form').waitFor();
}

const question = (page) => page.getByRole('alertdialog', { name: 'Kapatma onayı' });
const focusedIs = (page, selector) => page.locator(selector).evaluate((el) => el === document.activeElement);

/** Asked, then kept on: the question goes and the text stays. */
async function askedAndKept(page, field, text, answer) {
  await question(page).waitFor();
  same(await question(page).locator('span').first().textContent(), QUESTION, 'the question');
  await waitFor(() => question(page).getByRole('button', { name: 'Düzenlemeye dön' }).evaluate((b) => b === document.activeElement), 'the focus on "Düzenlemeye dön"');
  await answer();
  await question(page).waitFor({ state: 'detached' });
  same(await page.locator(field).inputValue(), text, 'the text after going back');
}

export default [
  {
    name: 'each add form, typed into and closed by Escape or ×, asks first; going back keeps the text',
    async run({ page }) {
      await page.locator('.window').waitFor();
      for (const [title, field] of FORMS) {
        await openAddForm(page, title);
        const text = `Yazılan ${title}`;
        await page.locator(field).fill(text);

        await page.keyboard.press('Escape');
        // Enter on the focused "Düzenlemeye dön": back in the field typed into.
        await askedAndKept(page, field, text, () => page.keyboard.press('Enter'));
        await waitFor(() => focusedIs(page, field), `the focus back in ${field} of ${title}`);

        await page.locator('.modal-x').click();
        if (title === 'Kart') await checkAccessible(page, 'the question over the card form', '.modal');
        // Escape answers the question as "Düzenlemeye dön".
        await askedAndKept(page, field, text, () => page.keyboard.press('Escape'));

        await page.locator('.modal-x').click();
        await question(page).getByRole('button', { name: 'Kapat' }).click();
        await waitFor(async () => (await page.locator('.modal').count()) === 0, `the ${title} form to close`);
      }
    },
  },
  {
    name: 'the pay dialog and the edit sheet opened from a drawer close back to it; a typed payment is asked about first',
    async run({ page }) {
      await page.locator('.window').waitFor();
      await page.keyboard.press('Control+K');
      await page.keyboard.type('Bonus');
      await page.locator('.arama-satir').first().waitFor();
      await page.keyboard.press('Enter');
      const drawer = page.locator('.modal.drawer');
      await drawer.waitFor();
      const backInDrawer = async (what) => {
        await drawer.waitFor();
        same(await drawer.locator('.modal-head h2').textContent(), 'Bonus', `the drawer after ${what}`);
      };

      await drawer.locator('.btn-isaretle').click();
      await page.locator('#od-pay-form').waitFor();
      await page.keyboard.press('Escape');
      await backInDrawer('Escape in an untouched pay dialog');

      await drawer.locator('.btn-isaretle').click();
      // The card's period amount is not known: the amount paid is typed.
      await page.locator('.od-opt:has(input[value=other])').click();
      const amount = page.locator('.od-money input');
      await amount.fill('1.250,50');
      await page.keyboard.press('Escape');
      await askedAndKept(page, '.od-money input', '1.250,50', () => question(page).getByRole('button', { name: 'Düzenlemeye dön' }).click());
      await page.locator('.modal-x').click();
      await question(page).getByRole('button', { name: 'Kapat' }).click();
      await backInDrawer('a typed payment given up');

      await drawer.locator('.modal-foot button', { hasText: 'Düzenle' }).click();
      await page.locator('#kd-form').waitFor();
      await page.keyboard.press('Escape');
      await backInDrawer('Escape in the edit sheet');
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });
    },
  },
];
