// The month chooser under the month's title: a year with its twelve months.

import { useEffect, useRef, useState } from 'preact/hooks';
import { monthOf, parseIsoMonth, type IsoDate, type IsoMonth } from '../../engine';
import { monthShortNames } from '../../text/display-texts';
import { ArrowIcon } from './arrow-icon';
import { useDismiss, type DismissedBy } from './use-dismiss';

export interface MonthPickerProps {
  ay: IsoMonth;
  bugun: IsoDate;
  /** Escape hands the keyboard back to the title button. */
  kapat(by: DismissedBy): void;
  sec(month: IsoMonth): void;
  /** The title button that toggles the picker: a press on it is not a press outside. */
  toggle?: { current: HTMLElement | null };
}

export function MonthPicker({ ay, bugun, kapat, sec, toggle }: MonthPickerProps) {
  const [year, setYear] = useState(() => parseIsoMonth(ay).y);
  const box = useRef<HTMLDivElement>(null);
  const thisMonth = monthOf(bugun);

  useDismiss(box, true, kapat, (target) => toggle?.current?.contains(target) ?? false);

  // The keyboard starts on the shown month.
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('.secili')?.focus();
  }, []);

  return (
    <div ref={box} class="tk-aysec" role="dialog" aria-label="Ay seç">
      <div class="tk-aysec-ust">
        <button type="button" class="tk-arrow" aria-label="Önceki yıl" onClick={() => setYear(year - 1)}>
          <ArrowIcon dir="left" />
        </button>
        <span class="num">{year}</span>
        <button type="button" class="tk-arrow" aria-label="Sonraki yıl" onClick={() => setYear(year + 1)}>
          <ArrowIcon dir="right" />
        </button>
      </div>
      <div class="tk-aysec-aylar">
        {monthShortNames.map((name, index) => {
          const month = `${String(year).padStart(4, '0')}-${String(index + 1).padStart(2, '0')}`;
          let monthClass = '';
          if (month === ay) monthClass += ' secili';
          if (month === thisMonth) monthClass += ' bu';
          return (
            <button
              key={name}
              type="button"
              class={monthClass.trim() || undefined}
              aria-pressed={month === ay}
              onClick={() => sec(month)}
            >
              {name}
            </button>
          );
        })}
      </div>
      <button type="button" class="tk-aysec-bugun" onClick={() => sec(thisMonth)}>
        Bu aya dön
      </button>
    </div>
  );
}
