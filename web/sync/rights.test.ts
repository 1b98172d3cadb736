import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import { testCard, testObligation } from '../test-support/test-fixtures';
import { P, Q } from '../test-support/sync-world';
import { rightsOf } from './rights';
import type { Role } from './roles';
import type { UnitEntry } from './sync-state';

const R = '00000000-0000-4000-8000-00000000000c';

// P is shared with the user as an accountant, Q as a viewer; R has no unit yet.
const portfolio: Portfolio = {
  owners: [
    { id: P, name: 'Ev', color: null },
    { id: Q, name: 'İş', color: null },
    { id: R, name: 'Yeni', color: null },
  ],
  cards: [testCard('ana', null, Q), testCard('ek', 'ana', P)],
  obligations: [testObligation('kartta', 'ana', 'installment', P), testObligation('sahipsiz', null), testObligation('yenide', null, 'installment', R)],
};
const entry = (rol: Role): UnitEntry => ({ anahtar: 'k', anahtar_surumu: 1, rol, son_surum: 0 });
const birimler = { [P]: entry('muhasebeci'), [Q]: entry('goruntuleyici') };

describe('rights', () => {
  const on = rightsOf({ acik: true, birimler }, portfolio);

  it.each<[string, string, Role | null, boolean, boolean]>([
    ['a supplementary card, by its main card’s profile', 'ek', 'goruntuleyici', false, false],
    ['a plan charged to a card, by the card’s profile', 'kartta', 'goruntuleyici', false, false],
    ['an item of no profile, by the first one', 'sahipsiz', 'muhasebeci', false, true],
    ['an item the portfolio does not hold, by the first profile', 'yok', 'muhasebeci', false, true],
    ['an item of a profile without a unit', 'yenide', null, true, true],
  ])('%s', (_name, item, rol, duzenle, ode) => {
    expect(on.yetkiOf(item)).toEqual({ duzenle, ode, rol });
  });

  it('per profile, and full rights everywhere while sync is off', () => {
    expect([P, Q, R].map((id) => [on.rolOf(id), on.yazilabilir(id)])).toEqual([
      ['muhasebeci', false],
      ['goruntuleyici', false],
      [null, true],
    ]);
    const off = rightsOf({ acik: false, birimler }, portfolio);
    expect([off.rolOf(Q), off.yazilabilir(Q), off.yetkiOf('ana')]).toEqual([null, true, { duzenle: true, ode: true, rol: null }]);
  });
});
