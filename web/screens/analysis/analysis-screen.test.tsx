// @vitest-environment happy-dom
import type { ComponentChild } from 'preact';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { describe, expect, it, vi } from 'vitest';
import type { AppState, Store } from '../../state/store';
import { createMemoryStore } from '../../storage/memory-store';
import { renderInApp } from '../../test-support/render-in-app';
import type { Analysis } from '../../views/analysis';
import type { CardRow } from '../../views/overview';
import { AnalysisScreen } from './analysis-screen';
import { BillsSection, DistributionSection, InterestSection, TrendSection, UsageSection } from './analysis-sections';
import type { DebtTrend } from './analysis-model';

function draw(node: ComponentChild): HTMLElement {
  const root = document.createElement('div');
  render(node, root);
  return root;
}

const text = (root: ParentNode, selector: string) => root.querySelector(selector)?.textContent ?? null;
const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

const analysis = (over: Partial<Analysis>): Analysis => ({
  distribution: [],
  distributionMissing: 0,
  months: [],
  typicalMonth: null,
  ranking: [],
  excluded: [],
  ...over,
});

function trend(amounts: number[]): DebtTrend {
  const [three, now, six] = [amounts[2]!, amounts[5]!, amounts[11]!];
  return {
    noktalar: amounts.map((tutar, i) => ({ ay: `2026-${String(i + 1).padStart(2, '0')}`, tutar, gelecek: i > 5 })),
    son3: three > 0 ? now / three - 1 : null,
    sonraki6: now > 0 ? six / now - 1 : null,
    toplamBorc: null,
  };
}

describe('the blocks', () => {
  it.each([
    ['a steady debt', [9, 9, 100_000, 9, 9, 100_000, 9, 9, 9, 9, 9, 80_000], 'Son 3 ayda değişmedi · planlı ödemelerle 6 ay sonra %20 azalacak'],
    ['no debt three months ago', [9, 9, 0, 9, 9, 100_000, 9, 9, 9, 9, 9, 125_000], 'planlı ödemelerle 6 ay sonra %25 artacak'],
    ['no debt at all', Array(12).fill(0), null],
  ])('Gidişat with %s', (_, amounts, line) => {
    const root = draw(<TrendSection gidisat={trend(amounts)} />);
    expect(text(root, '.an-alt')).toBe(line);
    expect(texts(root, '.an-alt b')).toEqual(line === null ? [] : line.match(/değişmedi|%\d+ \S+/g));
  });

  it('Borç dağılımı: shares normalised by their sum, the largest first, amounts without the mark', () => {
    const root = draw(
      <DistributionSection
        analiz={analysis({
          distribution: [
            { id: 'loan', title: 'Krediler', amount: '₺1.000', share: 0.2, percent: 20, color: '' },
            { id: 'card', title: 'Kartlar', amount: '₺3.000 (yaklaşık)', share: 0.6, percent: 60, color: '' },
          ],
          distributionMissing: 2,
        })}
      />,
    );
    expect(text(root, '.an-deger')).toBe('Kartlar');
    expect(text(root, '.an-alt')).toBe('En büyük pay: borcunun %60 kadarı');
    expect(text(root, '.an-halka-orta')).toBe('%60Kartlar');
    expect(texts(root, '.an-liste li')).toEqual(['Kartlar%60₺3.000', 'Krediler%20₺1.000']);
    const circumference = 2 * Math.PI * 73;
    const arcs = [...root.querySelectorAll('circle[stroke-dasharray]')];
    expect(arcs.map((c) => c.getAttribute('stroke'))).toEqual(['#3B82F6', '#8B5CF6']);
    expect(Number(arcs[0]!.getAttribute('stroke-dasharray')!.split(' ')[0])).toBeCloseTo(0.75 * circumference - 3, 9);
    expect(text(root, '.an-dipnot')).toBe('2 borcun tutarı eksik, dağılıma dahil değil');
  });

  it('Faizin maliyeti without an interest-bearing debt: the line alone', () => {
    const root = draw(<InterestSection analiz={analysis({})} ac={() => {}} />);
    expect(root.querySelector('.an-deger')).toBeNull();
    expect(text(root, '.an-alt')).toBe('Faizli borç yok');
    expect(root.querySelector('.an-yatay')).toBeNull();
  });

  it('Faizin maliyeti ranks bars by cost, coloured by position, each opening its debt', () => {
    const ac = vi.fn();
    const ranking = ['a', 'b', 'c', 'd', 'e'].map((ref, k) => ({
      ref,
      name: ref.toUpperCase(),
      rate: k === 0 ? 'aylık %4,25' : '',
      cost: `₺${500 - k * 100} (yaklaşık)`,
      value: (500 - k * 100) * 100,
    }));
    const root = draw(<InterestSection analiz={analysis({ ranking })} ac={ac} />);
    expect(text(root, '.an-deger')).toBe('A');
    expect(text(root, '.an-alt')).toBe('Oranı en yüksek (aylık %4,25). Fazladan ödeyeceksen önce bunu kapatmak faizi en çok düşürür.');
    const bars = [...root.querySelectorAll<HTMLElement>('.an-yatay')];
    expect(bars.map((bar) => text(bar, '.num'))).toEqual(['bu ay ₺500', 'bu ay ₺400', 'bu ay ₺300', 'bu ay ₺200', 'bu ay ₺100']);
    expect(bars.map((bar) => bar.querySelector<HTMLElement>('i')!.style.width)).toEqual(['100%', '80%', '60%', '40%', '20%']);
    expect(bars.map((bar) => bar.querySelector<HTMLElement>('i')!.style.backgroundColor)).toEqual(
      ['#7C3AED', '#9061F9', '#A78BFA', '#C4B5FD', '#C4B5FD'].map((hex) => expect.stringMatching(new RegExp(hex, 'i'))),
    );
    expect(bars.map((bar) => text(bar, 'small'))).toEqual(['aylık %4,25', null, null, null, null]);
    bars[1]!.click();
    expect(ac).toHaveBeenCalledWith('b');
  });

  it('Kart doluluğu: a profile with no limits and a card without one show what is missing', () => {
    const row = (ref: string, used: number | null, extra: Partial<CardRow> = {}): CardRow =>
      ({ ref, name: ref, label: { name: ref, bank_id: 'garanti', last4: '1234' }, used, owner: 'Ev', supplementary: false, ...extra }) as CardRow;
    const ac = vi.fn();
    const root = draw(
      <UsageSection
        kartOzeti={{
          limit: '₺50.000',
          debt: '₺41.000',
          available: '₺9.000 (yaklaşık)',
          used: 0.82,
          usedText: '',
          partial: false,
          missingLimit: 2,
          unknownDebt: 0,
          over: null,
        }}
        kartSahipleri={[
          { sahip: 'ev', ad: 'Ev', renk: 'url(x)', kartSayisi: 2, used: null, available: null, limit: '₺0', limitEksik: 2, unknownDebt: 0 },
          { sahip: 'is', ad: 'İş', renk: '#4c7dff', kartSayisi: 1, used: 0.82, available: '₺9.000 (yaklaşık)', limit: '₺50.000', limitEksik: 0, unknownDebt: 0 },
        ]}
        kartlar={[row('k1', null), row('k2', 0.82, { label: { name: 'k2', bank: 'Benim Bankam' } })]}
        ac={ac}
      />,
    );
    expect([text(root, '.an-deger'), text(root, '.an-alt')]).toEqual(['%82', 'Toplam limitin dolu kısmı · kullanılabilir ₺9.000']);
    const [home, work] = [...root.querySelectorAll('.an-sahip')];
    expect([text(home!, '.an-sahip-yuzde'), text(home!, '.an-eksik')]).toEqual(['—', '2 kartın limiti eksik']);
    expect(home!.querySelectorAll('circle[stroke-dasharray]')).toHaveLength(0);
    expect(home!.querySelector<HTMLElement>('.an-renk')!.style.backgroundColor).toBe('var(--ink-3)');
    // Nothing of the profile's limits is known: it says so instead of "kullanılabilir ₺0".
    expect(text(home!, '.an-sahip-metin')).toBe('Ev2 kart' + '2 kartın limiti eksik');
    expect([text(work!, '.an-sahip-yuzde'), work!.querySelector('.an-eksik')]).toEqual(['%82', null]);
    expect(work!.querySelector('circle[stroke-dasharray]')!.getAttribute('stroke')).toBe('#F59E0B');

    const [noLimit, high] = [...root.querySelectorAll<HTMLElement>('.an-ks')];
    expect([text(noLimit!, '.an-ks-ad'), text(noLimit!, '.an-ks-yuzde'), noLimit!.querySelector('.an-yatay-iz i')]).toEqual([
      'Garanti •••• 1234',
      'limit eksik',
      null,
    ]);
    expect([text(high!, '.an-ks-ad'), text(high!, '.an-ks-yuzde')]).toEqual(['Benim Bankam', '%82']);
    expect(high!.querySelector<HTMLElement>('.an-yatay-iz i')!.style.width).toBe('82%');
    noLimit!.click();
    expect(ac).toHaveBeenCalledWith('k1');
  });

  it('Faturalar: a rising bill is marked and named, a bill of fewer than three bills shows its last, one without history says so', () => {
    const root = draw(
      <BillsSection
        faturalar={{
          last12: 1_200_000,
          thisYear: 900_000,
          bills: [
            { ref: 'su', name: 'Su', last12: 1_000_000, mean3: 60_000, last: 105_000, increase: { rise: 1.62, mean: 40_000 } },
            { ref: 'gaz', name: 'Doğalgaz', last12: 150_000, mean3: null, last: 90_000, increase: null },
            { ref: 'tel', name: 'Telefon', last12: 0, mean3: null, last: null, increase: null },
          ],
          rising: [{ ref: 'su', name: 'Su', rise: 1.62 }],
        }}
        ac={() => {}}
      />,
    );
    expect([text(root, '.an-deger'), text(root, '.an-alt')]).toEqual(['₺12.000', 'Son 12 ayda · bu yıl ₺9.000']);
    expect(text(root, '.fg-uyari')).toBe('Su %162 arttı. Kaçak ya da sayaç hatası olabilir.');
    const [water, gas, phone] = [...root.querySelectorAll('.an-yatay')];
    expect([text(water!, 'em'), text(water!, 'small')]).toEqual(['artış', '3 ay ortalaması ₺600']);
    expect(text(gas!, 'small')).toBe('Son ödeme ₺900');
    expect([phone!.querySelector('em'), text(phone!, 'small'), phone!.querySelector('.an-yatay-iz i')]).toEqual([null, 'geçmiş yok', null]);
  });
});

async function screenOver(state: AppState | null) {
  const store: Store = createMemoryStore();
  if (state) await store.save(state);
  return renderInApp(<AnalysisScreen />, store);
}

describe('AnalysisScreen', () => {
  it('shows only the header and the empty note for an empty portfolio', async () => {
    const app = await screenOver({ portfolio: {}, labels: new Map() });
    const screen = app.root.querySelector('.screen')!;
    expect([...screen.children].map((e) => e.className)).toEqual(['screen-head', 'empty']);
    expect(text(screen, '.empty')).toBe('Kayıt yok. Kart, kredi ya da düzenli ödeme ekleyince burada görünür.');
    app.unmount();
  });

  it('draws the six blocks of the sample in order, and a card row opens its detail', async () => {
    const app = await screenOver(null);
    expect(texts(app.root, '.an-kart .an-baslik')).toEqual([
      'Gidişat',
      'Borç dağılımı',
      '12 aylık ödeme yükü',
      'Faizin maliyeti',
      'Kart doluluğu',
      'Faturalar',
    ]);
    expect(app.root.querySelector('.an-kart.genis .an-baslik')!.textContent).toBe('Gidişat');
    // No value or line carries the estimate mark.
    expect(app.root.querySelector('.an-deger .yaklasik, .an-alt .yaklasik')).toBeNull();
    expect(texts(app.root, '.an-deger, .an-alt').some((t) => t!.includes('yaklaşık'))).toBe(false);
    await act(async () => app.root.querySelector<HTMLElement>('.an-ks')!.click());
    expect(app.navigation().katman).toEqual({ type: 'detail', ref: 'is' });
    app.unmount();
  });
});
