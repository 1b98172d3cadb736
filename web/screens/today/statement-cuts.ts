// The next statement cut of each card, for the "Hesap kesimleri" panel.

import type { ActiveState } from '../../state/shown-state';
import {
  cardFiguresOf,
  compareText,
  isSupplementaryCard,
  nextStatementDate,
  type AppContext,
  type IsoDate,
} from '../../engine';
import { daysUntilText, shortDateText } from '../../text/display-texts';
import { portfolioFigures } from '../../views/figures';
import { labelName } from '../../views/label-name';
import { unarchivedPortfolio } from '../../views/shown-state-selectors';
import { cardGradient } from '../../state/label-gradients';

export interface NextCut {
  ref: string;
  name: string;
  gradient: string;
  iso: IsoDate;
  /** "20 Kas" */
  date: string;
  /** "Bugün", "Yarın", "6 gün" */
  left: string;
}

const SHOWN = 5;

/** The first cut on or after today of every main card, inactive ones too; the five nearest. */
export function nextCutsAndDues(state: ActiveState, ctx: AppContext): { kesim: NextCut[] } {
  const portfolio = unarchivedPortfolio(state);
  const pass = portfolioFigures(portfolio, ctx);
  const cuts: NextCut[] = [];
  for (const entry of portfolio.cards ?? []) {
    if (isSupplementaryCard(entry.account)) continue;
    const iso = nextStatementDate(cardFiguresOf(pass, entry).card, ctx.today);
    if (iso === null) continue;
    const ref = entry.account.source_id;
    cuts.push({
      ref,
      name: labelName(state.labels, ref),
      gradient: cardGradient(state.labels.get(ref)?.gradient),
      iso,
      date: shortDateText(iso, ctx.today),
      left: daysUntilText(ctx.today, iso),
    });
  }
  // A stable sort: cards cut on the same day keep their portfolio order.
  return { kesim: cuts.sort((a, b) => compareText(a.iso, b.iso)).slice(0, SHOWN) };
}
