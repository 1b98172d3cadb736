// Choosing a bank: eight chips of the popular banks (the chosen one first when
// it is not among them) and a search over the whole catalog. The chips are one
// stop of the Tab key, on the chosen bank (else the first); the arrow keys,
// Home and End move among them.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { bankById, banks, popularBanks, searchBanks, type Bank } from '../../engine';
import { fieldId } from '../fields/form-errors';
import { FieldNote } from './fields';
import { SmallIcon } from './icons';

export interface BankPickerProps {
  k: string;
  /** A bank id, or the empty text for none. */
  value: string;
  onChange(id: string): void;
  error?: string | undefined;
  label?: string;
  /** Pressing the chosen bank again clears the choice. */
  optional?: boolean;
}

/** The chips: the popular banks, with a chosen bank from outside them first in place of the last one. */
export function bankChips(value: string): readonly Bank[] {
  const chosen = bankById(value);
  if (!chosen || popularBanks.includes(chosen)) return popularBanks;
  return [chosen, ...popularBanks.slice(0, popularBanks.length - 1)];
}

/** The chip the arrow key, Home or End moves to from `from` among `count`; null for any other key. */
export function chipAfterKey(key: string, from: number, count: number): number | null {
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return (from + 1) % count;
    case 'ArrowLeft':
    case 'ArrowUp':
      return (from + count - 1) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}

export function BankPicker({ k, value, onChange, error, label = 'Banka', optional }: BankPickerProps) {
  const [searching, setSearching] = useState(false);
  // The chip that holds the Tab stop once the user has moved among them.
  const [current, setCurrent] = useState<number | null>(null);
  const chipButtons = useRef<(HTMLButtonElement | null)[]>([]);
  const [query, setQuery] = useState('');
  const search = useRef<HTMLInputElement>(null);
  const found = useMemo(() => (searching ? searchBanks(query) : []), [searching, query]);

  useEffect(() => {
    if (searching) search.current?.focus();
  }, [searching]);

  const pick = (id: string) => {
    onChange(optional && id === value ? '' : id);
    // The Tab stop goes with the choice.
    setCurrent(null);
    setSearching(false);
    setQuery('');
  };

  const chips = bankChips(value);
  const chosen = chips.findIndex((bank) => bank.id === value);
  const stop = current !== null && current < chips.length ? current : Math.max(0, chosen);
  const onChipKey = (e: KeyboardEvent, index: number) => {
    const next = chipAfterKey(e.key, index, chips.length);
    if (next === null) return;
    e.preventDefault();
    setCurrent(next);
    chipButtons.current[next]?.focus();
  };

  return (
    <fieldset class={error ? 'ek-field ek-fieldset ek-has-err' : 'ek-field ek-fieldset'}>
      <legend class="ek-label" id={`${fieldId(k)}-etiket`}>
        {label}
      </legend>
      <div class="ek-banks" role="group" aria-labelledby={`${fieldId(k)}-etiket`} aria-describedby={`${fieldId(k)}-not`}>
        {chips.map((bank, index) => {
          const on = bank.id === value;
          return (
            <button
              key={bank.id}
              ref={(button) => {
                chipButtons.current[index] = button;
              }}
              type="button"
              id={index === 0 ? fieldId(k) : undefined}
              class={on ? 'ek-bank on' : 'ek-bank'}
              aria-pressed={on}
              tabIndex={index === stop ? 0 : -1}
              onFocus={() => setCurrent(index)}
              onKeyDown={(e) => onChipKey(e, index)}
              onClick={() => pick(bank.id)}
            >
              {on && <SmallIcon ad="check" size={12} />}
              {bank.chip}
            </button>
          );
        })}
        <button type="button" class="ek-bank-all" aria-expanded={searching} onClick={() => setSearching(!searching)}>
          Tümü <SmallIcon ad="right" size={12} />
        </button>
      </div>
      {searching && (
        <div class="ek-bank-search">
          <input
            ref={search}
            value={query}
            placeholder={`${banks.length} banka içinde ara`}
            aria-label="Banka ara"
            autocomplete="off"
            spellcheck={false}
            onInput={(e) => setQuery(e.currentTarget.value)}
            onKeyDown={(e) => {
              // Enter here searches; it never submits the form around the picker.
              if (e.key === 'Enter') e.preventDefault();
            }}
          />
          <ul>
            {found.length === 0 ? (
              <li class="ek-empty">Bu adla banka yok</li>
            ) : (
              found.map((bank) => (
                <li key={bank.id}>
                  <button type="button" class={bank.id === value ? 'on' : undefined} onClick={() => pick(bank.id)}>
                    {bank.name}
                    {bank.id === value && <SmallIcon ad="check" size={14} />}
                  </button>
                </li>
              ))
            )}
          </ul>
        </div>
      )}
      <FieldNote k={k} error={error} />
    </fieldset>
  );
}
