// The product tour: nine illustrated pages over the whole window, drawn on the
// wizard's overlay rather than the modal kit (no focus trap, a press on the
// backdrop does nothing). It keeps nothing: every showing starts on page 1.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useAppNavigation } from '../../state/app-context';
import { Icon } from '../../ui/icon';
import { TOUR_PAGES } from './tour-pages';
import { TourScene } from './tour-scene';
import '../wizard/wizard.css';
import './tour.css';

const LAST_PAGE = TOUR_PAGES.length - 1;

export function ProductTour() {
  const { open, close } = useAppNavigation();
  const [index, setIndex] = useState(0);
  const overlay = useRef<HTMLDivElement>(null);
  const closeRef = useRef(close);
  closeRef.current = close;

  const go = (to: number) => setIndex(Math.max(0, Math.min(LAST_PAGE, to)));

  // Listening from the moment it is drawn: a key pressed before the next
  // frame would otherwise go nowhere.
  useLayoutEffect(() => {
    overlay.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeRef.current();
      else if (e.key === 'ArrowRight') setIndex((k) => Math.min(LAST_PAGE, k + 1));
      else if (e.key === 'ArrowLeft') setIndex((k) => Math.max(0, k - 1));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const page = TOUR_PAGES[index]!;
  return (
    <div ref={overlay} class="sh-arka" role="dialog" aria-modal="true" aria-labelledby="tr-baslik" tabIndex={-1}>
      <div class="tr-kutu">
        <div class="tr-sahne" aria-hidden="true">
          <TourScene id={page.id} />
        </div>
        <div class="tr-metin">
          <button type="button" class="tr-kapat modal-x" aria-label="Turu kapat" onClick={close}>
            <span aria-hidden="true">×</span>
          </button>
          <span class="tr-ust">{page.ust}</span>
          <h2 id="tr-baslik">{page.baslik}</h2>
          <p>{page.metin}</p>
          <ul class="tr-maddeler">
            {page.maddeler.map((madde) => (
              <li key={madde}>
                <Icon name="ileri" size={14} />
                {madde}
              </li>
            ))}
          </ul>
          {page.nerede && (
            <p class="tr-nerede">
              <b>Nerede:</b> {page.nerede.masaustu}
            </p>
          )}
          <div class="tr-alt">
            <div class="tr-noktalar" role="group" aria-label="Sayfalar">
              {TOUR_PAGES.map((p, k) => (
                <button
                  key={p.id}
                  type="button"
                  class={k === index ? 'su' : undefined}
                  aria-label={`${k + 1}. sayfa: ${p.baslik}`}
                  aria-current={k === index ? 'step' : undefined}
                  onClick={() => go(k)}
                />
              ))}
            </div>
            {index > 0 && (
              <button type="button" class="btn-plain" onClick={() => go(index - 1)}>
                Geri
              </button>
            )}
            {index === LAST_PAGE ? (
              // In place of the tour, with nothing to come back to.
              <button type="button" class="btn-primary" onClick={() => open({ type: 'add' })}>
                İlk ödemeni ekle
              </button>
            ) : (
              <button type="button" class="btn-primary" onClick={() => go(index + 1)}>
                İleri
              </button>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
