// A card's available limit: the figure, how full the card is, the limit and
// the debt it is computed from, and what that debt is based on.

import { useLeave } from '../../ui/modal-guard';
import { renderEstimated } from '../../ui/render-estimated';
import type { LimitPanel as LimitValues } from '../../views/detail';

export interface LimitPanelProps {
  l: LimitValues;
  onStatement?: (() => void) | undefined;
  onLimit?: (() => void) | undefined;
  /** Opens the form of the card's current debt, which the note asks for while the debt is not known. */
  onDebt?: (() => void) | undefined;
}

/** The shared usage bar, amber from 80 % and red when full. */
function meterClass(used: number): string {
  if (used >= 1) return 'bc-meter ay-meter full';
  if (used >= 0.8) return 'bc-meter ay-meter high';
  return 'bc-meter ay-meter';
}

export function LimitPanel({ l, onStatement, onLimit, onDebt }: LimitPanelProps) {
  const leave = useLeave();
  const head = (
    <div class="ay-limit-head">
      <span>Kullanılabilir limit</span>
      {l.usedText !== null && <span class="ay-muted">{l.usedText}</span>}
    </div>
  );
  if (l.limit === null && !l.supplementary && onLimit) {
    return (
      <section class="ay-section ay-limit">
        {head}
        <button type="button" class="ay-suggest" onClick={onLimit}>
          <span>Limitini ekle; kullanılabilir limit otomatik hesaplansın</span>
          <b>Ekle</b>
        </button>
        {/* Without a limit the debt still counts in every total, and shows here. */}
        {l.debt !== null && (
          <>
            <dl class="ay-limit-row">
              <div>
                <dt>Güncel borç</dt>
                <dd class="num">{renderEstimated(l.debt)}</dd>
              </div>
            </dl>
            <p class="ay-hint">{l.note}</p>
          </>
        )}
        {onDebt && (
          <div class="ay-limit-btns">
            <button type="button" class="btn-plain ay-limit-btn" onClick={onDebt}>
              Güncel borcu gir
            </button>
          </div>
        )}
      </section>
    );
  }
  return (
    <section class="ay-section ay-limit">
      {head}
      <div class="ay-limit-num num">{renderEstimated(l.over !== null ? `Limit ${l.over} aşıldı` : (l.available ?? 'Bilinmiyor'))}</div>
      {l.used !== null && (
        <div
          class={meterClass(l.used)}
          role="meter"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(l.used * 100)}
          aria-label={`Doluluk ${l.usedText ?? ''}`}
        >
          <i style={{ width: `${Math.max(2, l.used * 100)}%` }} />
        </div>
      )}
      <dl class="ay-limit-row">
        <div>
          <dt>Limit</dt>
          <dd class="num">{renderEstimated(l.limit ?? 'Bilinmiyor')}</dd>
        </div>
        <div>
          <dt>Güncel borç</dt>
          <dd class="num">{renderEstimated(l.debt ?? 'Bilinmiyor')}</dd>
        </div>
      </dl>
      <p class="ay-hint">{l.note}</p>
      {!l.supplementary && (onStatement || onDebt) && (
        <div class="ay-limit-btns">
          {onStatement && (
            <button type="button" class="btn-plain ay-limit-btn" onClick={() => leave(onStatement)}>
              Ekstre gir
            </button>
          )}
          {onDebt && (
            <button type="button" class="btn-plain ay-limit-btn" onClick={onDebt}>
              Güncel borcu gir
            </button>
          )}
        </div>
      )}
    </section>
  );
}
