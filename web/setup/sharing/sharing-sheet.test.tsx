// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SyncContextValue } from '../../sync/sync-context';
import { FakeBackend } from '../../test-support/fake-backend';
import { recoveryFixture } from '../../test-support/recovery-fixture';
import {
  ayse,
  drawWithSync,
  signedIn,
  stateWithOwners,
  syncStateWith,
  withIdentity,
  type SheetWorld,
} from '../../test-support/sync-context-world';
import { deferred } from '../../test-support/test-deferred';
import { SharingSheet, SharingSheetBody } from './sharing-sheet';

let world: SheetWorld;
afterEach(() => world?.close());

const heading = () => world.text('h3');
const input = (selector: string) => world.root.querySelector<HTMLInputElement>(selector)!;
const emailField = () => input('input[type="email"]');
const codeField = () => input('input[placeholder="123456 ya da bağlantıyı yapıştır"]');
const recoveryField = () => input('input[placeholder="XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"]');
const enabled = (label: string) => {
  const b = world.button(label);
  if (!b) throw new Error(`no button "${label}"`);
  return !b.disabled;
};

describe('the panel the sheet shows', () => {
  const cases: [string, Partial<SyncContextValue>, (w: SheetWorld) => string | null | undefined, string][] = [
    ['not loaded', { yuklendi: false, oturum: signedIn, durum: withIdentity(true) }, (w) => w.text('.py-not'), 'Yükleniyor…'],
    ['signed out', { oturum: null, durum: withIdentity(true) }, (w) => w.button('Kod gönder')?.textContent, 'Kod gönder'],
    ['signed in, no identity here', { oturum: signedIn, durum: syncStateWith({ acik: true }) }, heading, 'Bu bilgisayarı bağla'],
    ['identity here, sync off', { oturum: signedIn, durum: withIdentity(false) }, heading, 'Eşitlemeyi ve paylaşımı aç'],
    ['identity here, sync on', { oturum: signedIn, durum: withIdentity(true), hal: 'hazir' }, (w) => w.text('.py-durum b'), 'Eşitlendi'],
  ];
  it.each(cases)('%s', async (_, sync, read, expected) => {
    world = await drawWithSync(<SharingSheetBody />, sync);
    expect(read(world)).toBe(expected);
  });
});

describe('signing in', () => {
  it('sends the code only for a text with an at sign, by Enter, then focuses the code field', async () => {
    const kodGonder = vi.fn(async () => {});
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder });
    await world.type(emailField(), 'ayse.example.com');
    expect(enabled('Kod gönder')).toBe(false);
    await world.submit(emailField());
    expect(kodGonder).not.toHaveBeenCalled();

    await world.type(emailField(), 'Ayse@Example.com');
    await world.submit(emailField());
    expect(kodGonder).toHaveBeenCalledWith('Ayse@Example.com');
    expect(emailField().disabled).toBe(true);
    expect(document.activeElement).toBe(codeField());
    expect(world.text('.py-alan .py-not')).toBe(
      'E-postada kod yerine "Sign in" bağlantısı varsa bağlantıya sağ tıkla, "Bağlantı adresini kopyala" de ve buraya yapıştır.',
    );
  });

  it.each([
    ['12345', false],
    [' 12345 ', false],
    ['123456', true],
    ['token=', true],
    ['https://api.example/giris?token=abc&type=magiclink', true],
  ])('"Giriş yap" for the code %j: %s', async (text, on) => {
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder: async () => {} });
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), text);
    expect(enabled('Giriş yap')).toBe(on);
  });

  it('"E-postayı değiştir" hides and empties the code and gives the e-mail back', async () => {
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder: async () => {} });
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), '123456');
    await world.click('E-postayı değiştir');
    expect(world.root.querySelector('input[placeholder="123456 ya da bağlantıyı yapıştır"]')).toBeNull();
    expect(emailField().disabled).toBe(false);
    await world.submit(emailField());
    expect(codeField().value).toBe('');
  });

  it('a new account: the panel stays while the sign-in runs, then the recovery code, then turning sync on', async () => {
    const answer = deferred();
    const girisYap = vi.fn(async () => {
      // The tokens are stored before the identity is made.
      await world.setSync({ oturum: signedIn });
      await answer.promise;
      await world.setSync({ durum: withIdentity(false) });
      return { kurtarmaKodu: recoveryFixture.kod };
    });
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder: async () => {}, girisYap });
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), '482913');
    await world.submit(codeField());
    expect(girisYap).toHaveBeenCalledWith('ayse@example.com', '482913');
    expect(enabled('Giriş yap')).toBe(false);
    expect(enabled('E-postayı değiştir')).toBe(false);
    expect(heading()).toBeNull();

    answer.resolve();
    await world.settle();
    expect(heading()).toBe('Hesap kurtarma kodun');
    expect(world.text('code.py-kod')).toBe(recoveryFixture.kod);
    expect(document.activeElement).toBe(world.button('Kaydettim'));
    await world.click('Kaydettim');
    expect(heading()).toBe('Eşitlemeyi ve paylaşımı aç');
    expect(world.text('.py-oturum')).toBe('ayse@example.com olarak giriş yaptın.');
  });

  it('an account opened elsewhere moves on to connecting this computer', async () => {
    const girisYap = async () => {
      await world.setSync({ oturum: signedIn });
      return { kodGerekli: true } as const;
    };
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder: async () => {}, girisYap });
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), '482913');
    await world.submit(codeField());
    expect(heading()).toBe('Bu bilgisayarı bağla');
  });

  it('a refused code is announced and the buttons come back', async () => {
    const girisYap = async (): Promise<never> => {
      throw new Error('Kod yanlış ya da süresi dolmuş.');
    };
    world = await drawWithSync(<SharingSheetBody />, { oturum: null, kodGonder: async () => {}, girisYap });
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), '000000');
    await world.submit(codeField());
    const error = world.root.querySelector('.py-hata')!;
    expect(error.getAttribute('role')).toBe('alert');
    expect(error.textContent).toBe('Kod yanlış ya da süresi dolmuş.');
    expect(enabled('Giriş yap')).toBe(true);
  });

  it('the recovery code of a new account is gone once the sheet is closed and opened again', async () => {
    const girisYap = async () => {
      await world.setSync({ oturum: signedIn, durum: withIdentity(false) });
      return { kurtarmaKodu: recoveryFixture.kod };
    };
    world = await drawWithSync(<SharingSheet />, { oturum: null, kodGonder: async () => {}, girisYap });
    expect(world.root.querySelector('.modal')).toBeNull();
    await act(() => world.app.navigation().open({ type: 'paylasim', geri: { type: 'settings' } }));
    expect(world.text('.modal-head h2')).toBe('Paylaşım ve eşitleme');
    await world.type(emailField(), 'ayse@example.com');
    await world.submit(emailField());
    await world.type(codeField(), '482913');
    await world.submit(codeField());
    expect(heading()).toBe('Hesap kurtarma kodun');

    await world.click('Kapat');
    expect(world.app.navigation().katman).toEqual({ type: 'settings' });
    expect(world.root.querySelector('.modal')).toBeNull();
    await act(() => world.app.navigation().open({ type: 'paylasim' }));
    expect(heading()).toBe('Eşitlemeyi ve paylaşımı aç');
  });
});

describe('connecting this computer', () => {
  it.each([
    ['XXXX-XXXX', false],
    ['k7qm 4txz pn2r hw9c ej3v 8da', false],
    ['k7qm 4txz pn2r hw9c ej3v 8daf', true],
    ['K7QM-4TXZ-PN2R-HW9C-EJ3V-8DAF', true],
  ])('"Aç" for %j: %s', async (text, on) => {
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn });
    await world.type(recoveryField(), text);
    expect(enabled('Aç')).toBe(on);
  });

  it('Enter opens with the code as typed; a refusal is announced', async () => {
    const kurtarmaKoduylaAc = vi.fn(async (): Promise<void> => {
      throw new Error('Kurtarma kodu bu hesabı açmıyor.');
    });
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, kurtarmaKoduylaAc });
    await world.type(recoveryField(), 'k7qm 4txz pn2r hw9c ej3v 8daf');
    await world.submit(recoveryField());
    expect(kurtarmaKoduylaAc).toHaveBeenCalledWith('k7qm 4txz pn2r hw9c ej3v 8daf');
    expect(world.text('.py-hata[role="alert"]')).toBe('Kurtarma kodu bu hesabı açmıyor.');
  });

  it('the phone QR code takes the panel\'s place and "Vazgeç" brings it back', async () => {
    const backend = new FakeBackend();
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, ist: backend.client(ayse) });
    await world.click('Telefondan karekodla bağla');
    expect(world.text('.py-karekod-bolum h3')).toBe('Telefondan bağla');
    expect(world.text('.py-adimlar li')).toBe("Telefonda Pelko'yu aç, aynı e-postayla (ayse@example.com) giriş yap.");
    await vi.waitFor(() => expect(backend.tables.eslestirmeler).toHaveLength(1));
    await world.click('Vazgeç');
    expect(heading()).toBe('Bu bilgisayarı bağla');
    await vi.waitFor(() => expect(backend.tables.eslestirmeler).toHaveLength(0));
  });
});

describe('turning sync on', () => {
  const owner = (id: string) => ({ id, name: id, color: null });
  it.each([
    ['three profiles', [owner('a'), owner('b'), owner('c')], 'Her profil (3) ayrı paylaşılır'],
    ['no profile', [], 'Her profil (1) ayrı paylaşılır'],
  ])('%s', async (_, owners, expected) => {
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, durum: withIdentity(false) }, stateWithOwners(owners));
    expect(world.text('.py-aciklama')).toContain(expected);
  });

  it('"Eşitlemeyi aç" is disabled while it runs and shows a failure', async () => {
    const held = deferred();
    const paylasimiBaslat = vi.fn(async () => {
      await held.promise;
      throw new Error('Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
    });
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, durum: withIdentity(false), paylasimiBaslat });
    await world.click('Eşitlemeyi aç');
    expect(enabled('Eşitlemeyi aç')).toBe(false);
    held.resolve();
    await world.settle();
    expect(enabled('Eşitlemeyi aç')).toBe(true);
    expect(world.text('.py-hata[role="alert"]')).toBe('Sunucuya ulaşılamadı; internet bağlantını kontrol et.');
  });
});

describe('the sync state', () => {
  // A local clock time, whatever the zone the tests run in.
  const nineOhFive = new Date(2026, 2, 15, 9, 5).toISOString();
  it.each([
    ['running', { hal: 'esitleniyor', son_esitleme: null, hata: null }, 'Eşitleniyor…', 'ayse@example.com', false],
    ['no pass yet', { hal: 'kapali', son_esitleme: null, hata: null }, 'Henüz eşitlenmedi', 'ayse@example.com', true],
    ['none yet in this session, one before', { hal: 'kapali', son_esitleme: nineOhFive, hata: null }, 'Eşitlendi', 'ayse@example.com · son eşitleme 09:05', true],
    ['done', { hal: 'hazir', son_esitleme: nineOhFive, hata: null }, 'Eşitlendi', 'ayse@example.com · son eşitleme 09:05', true],
    ['failed', { hal: 'hata', son_esitleme: nineOhFive, hata: 'Bu işlem için yetkin yok.' }, 'Eşitlenemedi', 'ayse@example.com · son eşitleme 09:05', true],
  ] as const)('%s', async (_, { hal, son_esitleme, hata }, state, line, canRun) => {
    const simdiEsitle = vi.fn(async () => {});
    world = await drawWithSync(<SharingSheetBody />, {
      oturum: signedIn,
      durum: { ...withIdentity(true), son_esitleme },
      hal,
      hata,
      simdiEsitle,
      rolOf: () => null,
    });
    expect(world.text('.py-durum b')).toBe(state);
    expect(world.text('.py-durum small')).toBe(line);
    expect(world.text('.py-durum .py-hata[role="alert"]')).toBe(hata);
    expect(enabled('Şimdi eşitle')).toBe(canRun);
    if (canRun) {
      await world.click('Şimdi eşitle');
      expect(simdiEsitle).toHaveBeenCalledTimes(1);
    }
  });

  it.each([
    [[]],
    [["Kira: adı diğer cihazda 'Kira (N)' olarak değişti", 'Kart diğer cihazda çöp kutusuna taşındı']],
  ])('what other devices did to this computer’s changes: %j, one line each', async (notices) => {
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, durum: withIdentity(true), hal: 'hazir', notices, rolOf: () => null });
    expect([...world.root.querySelectorAll('.py-durum .py-degisen li')].map((li) => li.textContent)).toEqual(notices);
  });

  it('one members panel per profile, in their order; signing out is offered last', async () => {
    const owners = [
      { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
      { id: 'is', name: 'Mavi Çini', color: 'url(x)' },
    ];
    const cikis = vi.fn(async () => {});
    world = await drawWithSync(<SharingSheetBody />, { oturum: signedIn, durum: withIdentity(true), rolOf: () => null, cikis }, stateWithOwners(owners));
    const panels = [...world.root.querySelectorAll('.py-sahip')];
    expect(panels.map((p) => p.querySelector('h3')!.textContent)).toEqual(['Kişisel', 'Mavi Çini']);
    expect(panels.map((p) => p.querySelector('.py-rol')!.textContent)).toEqual(['Eşitleniyor', 'Eşitleniyor']);
    // A colour that is not a plain hex colour draws the muted dot.
    expect(panels.map((p) => p.querySelector<HTMLElement>('.py-nokta')!.style.background)).toEqual(['#19b5a8', 'var(--ink-3)']);
    await world.click('Çıkış yap');
    expect(cikis).toHaveBeenCalledTimes(1);
  });

  it('"Karekod göster" hands this computer\'s key to the phone in place of the panel', async () => {
    const backend = new FakeBackend();
    world = await drawWithSync(<SharingSheetBody />, {
      oturum: signedIn,
      durum: withIdentity(true),
      hal: 'hazir',
      rolOf: () => null,
      ist: backend.client(ayse),
    });
    await world.click('Karekod göster');
    expect(world.root.querySelector('.py-durum')).toBeNull();
    expect(world.text('.py-karekod-bolum h3')).toBe('Telefonu bağla');
    await vi.waitFor(() => expect(backend.tables.eslestirmeler![0]?.paket).toEqual(expect.any(String)));
    await world.click('Vazgeç');
    expect(world.text('.py-durum b')).toBe('Eşitlendi');
  });
});
