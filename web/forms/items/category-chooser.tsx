// The category chips of the recurring payment form. A chosen chip cannot be
// unchosen; categories added here live only in the form until an item that
// carries one is saved.

import { useEffect, useRef, useState } from 'preact/hooks';

export interface CategoryChooserProps {
  categories: readonly string[];
  value: string;
  onChoose(category: string): void;
}

export function CategoryChooser({ categories, value, onChoose }: CategoryChooserProps) {
  const [added, setAdded] = useState<string[]>([]);
  const [adding, setAdding] = useState(false);
  const [yeniTur, setYeniTur] = useState('');
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (adding) input.current?.focus();
  }, [adding]);

  const shown = [...categories, ...added.filter((c) => !categories.includes(c))];

  const add = () => {
    const category = yeniTur.trim();
    if (!category) return;
    if (!added.includes(category)) setAdded([...added, category]);
    onChoose(category);
    setYeniTur('');
    setAdding(false);
  };

  return (
    <fieldset class="ek-field">
      <legend class="ek-label">Tür</legend>
      <div class="ek-banks" role="group">
        {shown.map((category) => (
          <button
            key={category}
            type="button"
            class={category === value ? 'ek-bank on' : 'ek-bank'}
            aria-pressed={category === value}
            onClick={() => onChoose(category)}
          >
            {category}
          </button>
        ))}
        <button type="button" class={adding ? 'ek-bank on' : 'ek-bank'} aria-expanded={adding} onClick={() => setAdding(!adding)}>
          + Yeni tür
        </button>
      </div>
      <p class="ek-note" />
      {adding && (
        <div class="sahip-new">
          <input
            ref={input}
            value={yeniTur}
            placeholder="Örn. Jeneratör bakımı"
            maxLength={32}
            autocomplete="off"
            onInput={(e) => setYeniTur(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                // Enter adds the category; the form is not submitted.
                e.preventDefault();
                add();
              }
            }}
          />
          <button type="button" class="btn-primary" disabled={yeniTur.trim() === ''} onClick={add}>
            Ekle
          </button>
        </div>
      )}
    </fieldset>
  );
}
