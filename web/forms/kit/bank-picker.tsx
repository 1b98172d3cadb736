// Choosing a bank: eight chips of the popular banks (the chosen one first when
// it is not among them) and a search over the whole catalog.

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

export function BankPicker({ k, value, onChange, error, label = 'Banka', optional }: BankPickerProps) {
  const [searching, setSearching] = useState(false);
  const [query, setQuery] = useState('');
  const search = useRef<HTMLInputElement>(null);
  const found = useMemo(() => (searching ? searchBanks(query) : []), [searching, query]);

  useEffect(() => {
    if (searching) search.current?.focus();
  }, [searching]);

  const pick = (id: string) => {
    onChange(optional && id === value ? '' : id);
    setSearching(false);
    setQuery('');
  };

  return (
    <fieldset class={error ? 'ek-field ek-fieldset ek-has-err' : 'ek-field ek-fieldset'}>
      <legend class="ek-label">{label}</legend>
      <div class="ek-banks" role="group" aria-describedby={`${fieldId(k)}-not`}>
        {bankChips(value).map((bank, index) => {
          const on = bank.id === value;
          return (
            <button
              key={bank.id}
              type="button"
              id={index === 0 ? fieldId(k) : undefined}
              class={on ? 'ek-bank on' : 'ek-bank'}
              aria-pressed={on}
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
