// The global search field of the top bar: Ctrl/⌘+K from anywhere, results
// grouped by kind, arrows to move, Enter to open the item's detail.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Icon } from './icon';
import { useAppNavigation, useAppState } from '../state/app-context';
import { isMac } from '../storage/platform';
import { useDrawnInSteps } from './drawn-in-steps';
import { renderEstimated } from './render-estimated';
import { runInSlices } from './run-in-slices';
import type { SearchEntry } from '../views/search';
import { searchFigures, searchResults } from '../views/search';

let boxes = 0;
// Rows drawn as a query's results first show: a few more than the list's
// height holds, so that each typed character lays out no more than that.
const SEARCH_FIRST = 12;
// Rows drawn in each later step, as the list scrolls or the arrows go on.
const SEARCH_STEP = 20;

export function SearchBox() {
  const { aktif, ctx } = useAppState();
  const { open } = useAppNavigation();
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(false);
  const [selected, setSelected] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const listId = useRef(`arama-sonuc-${++boxes}`).current;

  const text = query.trim();
  const shown = active && text !== '';
  // Focusing the box draws it at once; the index of the state is built after
  // that frame, a slice at a time, so that a key typed meanwhile is answered
  // at once. Until the index is whole, a search shows the cards' and items'
  // groups, and the transactions' group (the last) joins when it is.
  const figures = searchFigures({ aktif, ctx });
  const whole = figures.kept();
  const [, setIndexed] = useState<SearchEntry[] | null>(null);
  const groups = useMemo(
    () => (shown ? searchResults(whole ?? figures.items(), query) : []),
    [shown, whole, aktif, ctx, query],
  );
  const rows = useMemo(() => groups.flatMap((g) => g.results), [groups]);
  useEffect(() => {
    if (!active || figures.kept()) return;
    return runInSlices(figures.steps(), setIndexed);
  }, [active, aktif, ctx]);
  const rowId = (i: number) => `${listId}-${i}`;

  // Listening from the moment the box is drawn, not a frame later.
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === 'k') {
        e.preventDefault();
        input.current?.focus();
        input.current?.select();
        setActive(true);
      }
    };
    const onPointer = (e: PointerEvent) => {
      if (!box.current?.contains(e.target as Node)) setActive(false);
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('pointerdown', onPointer);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('pointerdown', onPointer);
    };
  }, []);

  // A long result list is drawn in steps; the arrow keys draw ahead of the selection.
  const steps = useDrawnInSteps(rows.length, 'div', groups, SEARCH_STEP, SEARCH_FIRST);
  const { reach } = steps;
  useEffect(() => {
    reach(selected);
    if (shown) document.getElementById(rowId(selected))?.scrollIntoView?.({ block: 'nearest' });
  }, [shown, selected]);

  const leave = () => {
    setActive(false);
    input.current?.blur();
  };

  const choose = (row: SearchEntry) => {
    open({ type: 'detail', ref: row.ref });
    setQuery('');
    setSelected(0);
    leave();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setActive(true);
      setSelected((i) => Math.max(0, Math.min(i + 1, rows.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setSelected((i) => Math.max(i - 1, 0));
    } else if (e.key === 'Enter') {
      const row = shown ? rows[selected] : undefined;
      if (row) {
        e.preventDefault();
        choose(row);
      }
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (query !== '') {
        setQuery('');
        setSelected(0);
      } else leave();
    }
  };

  let index = 0;
  return (
    <div class="arama" ref={box}>
      <label class="search">
        <Icon name="search" />
        <input
          ref={input}
          type="text"
          value={query}
          placeholder="Kart, kredi, ödeme ara…"
          aria-label="Ara"
          role="combobox"
          aria-expanded={shown}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={shown && rows.length > 0 ? rowId(selected) : undefined}
          onFocus={() => setActive(true)}
          onInput={(e) => {
            setQuery(e.currentTarget.value);
            setSelected(0);
            setActive(true);
          }}
          onKeyDown={onKeyDown}
        />
        <kbd>{isMac ? '⌘K' : 'Ctrl K'}</kbd>
      </label>
      {shown && (
        <div class="arama-sonuc" id={listId} role="listbox" aria-label="Arama sonuçları">
          {rows.length === 0 ? (
            // Not yet "nothing found" while the transactions may still hold a match.
            whole && <p class="arama-bos">“{text}” için sonuç yok</p>
          ) : (
            groups.map((group) => {
              if (index >= steps.shown) return null;
              return (
                <div key={group.group} role="group" aria-label={group.title}>
                  <div class="arama-baslik">{group.title}</div>
                  {group.results.map((row) => {
                    const i = index++;
                    if (i >= steps.shown) return null;
                    return (
                      <div
                        key={row.key}
                        id={rowId(i)}
                        class={i === selected ? 'arama-satir secili' : 'arama-satir'}
                        role="option"
                        aria-selected={i === selected}
                        onMouseEnter={() => setSelected(i)}
                        onMouseDown={(e) => e.preventDefault()}
                        onClick={() => choose(row)}
                      >
                        <div class="arama-ad">
                          <b>{renderEstimated(row.title)}</b>
                          {row.subtitle && <small>{renderEstimated(row.subtitle)}</small>}
                        </div>
                        {row.amount !== null && <span class="arama-tutar">{renderEstimated(row.amount)}</span>}
                      </div>
                    );
                  })}
                </div>
              );
            })
          )}
          {steps.tail}
          <div class="arama-ipucu">
            <kbd>↑</kbd>
            <kbd>↓</kbd> gez · <kbd>Enter</kbd> aç · <kbd>Esc</kbd> kapat
          </div>
        </div>
      )}
    </div>
  );
}
