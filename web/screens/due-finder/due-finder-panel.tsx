// "Vade bul": with which card a spend of this amount on this day is paid
// latest, the other cards that can take it, and why the rest cannot. The
// panel sits at the end of the Cards screen; the sidebar's "Vade bul" scrolls
// to it by its id and focuses its first input. The list of other cards is
// drawn in steps, its first rows at once.

import { bankChip } from '../../engine';
import { useAppNavigation } from '../../state/app-context';
import { CardFace } from '../../ui/card-face';
import { cardBackground } from '../../ui/css-values';
import { DRAW_STEP, FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import { DueTimeline } from './due-timeline';
import { SpendForm, useSpendPanel } from './spend-form';
import type { SpendOption } from './spend-options';
import './due-finder.css';

const TOP = 3;
/** Bars are drawn on a scale of at least this many days. */
const SCALE_DAYS = 45;

function TopOption({ option, position, max, showAfter }: { option: SpendOption; position: number; max: number; showAfter: boolean }) {
  const { open } = useAppNavigation();
  const first = position === 0;
  return (
    <li>
      <button type="button" class={first ? 'hc-sec ilk' : 'hc-sec'} onClick={() => open({ type: 'detail', ref: option.ref })}>
        <span class="hc-sira">{first ? 'En uzun vade' : `${position + 1}. seçenek`}</span>
        <span class="hc-card">
          <CardFace
            gradient={option.gradient}
            bank={bankChip(option.label, option.name)}
            program={option.label?.program}
            name={option.name}
            owner={option.owner}
            last4={option.label?.last4}
            network={option.label?.network}
          />
        </span>
        <span class="hc-days">
          <b class="num">{option.days}</b> gün
        </span>
        <DueTimeline cut={option.cut} days={option.days} max={max} best={first} renk={cardBackground(option.gradient)} />
        <span class="hc-bilgi">
          <span>
            <small>Kesim</small>
            <b>{option.statement}</b>
          </span>
          <span>
            <small>Son ödeme</small>
            <b>{option.due}</b>
          </span>
        </span>
        <span class="hc-kul">{`Kullanılabilir ${option.available}${showAfter ? ` → ${option.after}` : ''}`}</span>
      </button>
    </li>
  );
}

function OtherOption({ option, max }: { option: SpendOption; max: number }) {
  const program = option.label?.program ? ` · ${option.label.program}` : '';
  const bank = `${bankChip(option.label, option.name)}${program}`;
  const card = `${option.name} · son ödeme ${option.due}`;
  const background = cardBackground(option.gradient);
  return (
    <li data-step-row>
      <i style={{ background }} />
      <span class="hc-name">
        <b title={bank}>{bank}</b>
        <small title={card}>{card}</small>
      </span>
      <DueTimeline cut={option.cut} days={option.days} max={max} renk={background} />
      <span class="hc-av num">{option.available}</span>
      <span class="hc-d num">{`${option.days} gün`}</span>
    </li>
  );
}

export function DueFinderPanel() {
  const panel = useSpendPanel();
  const { options, excluded, cardCount } = panel.model;
  const max = Math.max(SCALE_DAYS, ...options.map((option) => option.days));
  const showAfter = (panel.amount ?? 0) > 0;
  const others = options.slice(TOP);
  const steps = useDrawnInSteps(others.length, 'li', null, DRAW_STEP, FIRST_STEP);
  return (
    <section class="panel hc" id="hesaplayici" aria-labelledby="hc-baslik">
      <h2 id="hc-baslik" class="hc-title">
        Vade bul
      </h2>
      <p class="hc-lead">Bu tutarı hangi kartla harcarsan en geç ödersin?</p>
      <SpendForm panel={panel} className="hc-form" />
      {options.length === 0 ? (
        <p class="hc-empty">{cardCount === 0 ? 'Bu süzgeçte kart yok.' : 'Bu tutar için limiti yeten kart yok.'}</p>
      ) : (
        <ol class="hc-ust" aria-label="En uzun vadeli kartlar">
          {options.slice(0, TOP).map((option, k) => (
            <TopOption key={option.ref} option={option} position={k} max={max} showAfter={showAfter} />
          ))}
        </ol>
      )}
      {others.length > 0 && (
        <section class="hc-section">
          <h3>Diğer uygun kartlar</h3>
          <ul class="hc-list">
            {others.slice(0, steps.shown).map((option) => (
              <OtherOption key={option.ref} option={option} max={max} />
            ))}
            {steps.tail}
          </ul>
        </section>
      )}
      {excluded.length > 0 && (
        <section class="hc-section">
          <h3>Hesaba girmeyen kartlar</h3>
          <ul class="hc-out">
            {excluded.map((card) => (
              <li key={card.ref}>
                <span>{card.name}</span>
                <em>{card.reason}</em>
              </li>
            ))}
          </ul>
        </section>
      )}
      <p class="hc-note">
        Kesim günü yapılan harcama o kesime sayılır. Banka işlemi ertesi güne atarsa vade daha uzun olur. Kullanılabilir limit ekstreye dayanıyorsa tahminidir.
      </p>
    </section>
  );
}
