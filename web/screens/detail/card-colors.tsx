// The card colours to choose from; the one the card is drawn with is pressed.

import { setGradient } from '../../state/mutations';
import { useAppActions, useAppState } from '../../state/app-context';
import { CARD_FALLBACK, safeBackground } from '../../ui/css-values';
import { cardGradient, gradientChoices } from '../../state/label-gradients';

export function CardColors({ refId, gradient }: { refId: string; gradient: string | null | undefined }) {
  const { ctx } = useAppState();
  const { update } = useAppActions();
  const current = cardGradient(gradient);
  return (
    <section class="ay-section">
      <h3>Kartın rengi</h3>
      <div class="ay-colors" role="group" aria-label="Kartın rengi">
        {gradientChoices.map((choice) => (
          <button
            key={choice.id}
            type="button"
            class="ay-color"
            title={choice.name}
            aria-label={choice.name}
            aria-pressed={current === choice.css}
            style={{ background: safeBackground(choice.css, CARD_FALLBACK) }}
            onClick={() => void update((state) => setGradient(state, refId, choice.css, ctx.today))}
          />
        ))}
      </div>
    </section>
  );
}
