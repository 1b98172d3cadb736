// For the Calendar's tests: payment rows and day groups made by hand, and a
// way to draw its parts inside the application over a chosen state (the demo
// store's day, Saturday 14 November 2026, is today) with chosen rights.

import type { ComponentChildren } from 'preact';
import type { Portfolio } from '../engine';
import type { Labels } from '../state/item-label';
import { createMemoryStore } from '../storage/memory-store';
import type { Permissions } from '../sync/permissions';
import { SyncProvided } from './sync-provided';
import type { DayRow } from '../views/day-rows';
import { dayGroup, type DayGroup } from '../views/row-groups';
import { renderInApp, type RenderedApp } from './render-in-app';
import { syncOff } from './sync-off';

/** A row of a recurring payment "R" due on 20 November, 1.000 TL, exact, not paid. */
export function dayRow(key: string, extra: Partial<DayRow> = {}): DayRow {
  return {
    key,
    ref: 'R',
    item_ref: key,
    kind: 'recurring',
    date: '2026-11-20',
    name: key,
    typeLabel: 'Düzenli ödeme',
    amount: 100_000,
    amountStatus: 'exact',
    status: 'exact',
    ...extra,
  };
}

export function dayOf(rows: readonly DayRow[], date = rows[0]?.date ?? '2026-11-20'): DayGroup {
  return dayGroup(date, rows);
}

export interface CalendarRender {
  portfolio?: Portfolio;
  labels?: Labels;
  yetkiOf?: (itemId: string) => Permissions;
}

/** Draws `children` over the state given (the demo sample when none is). */
export async function renderCalendarPart(children: ComponentChildren, options: CalendarRender = {}): Promise<RenderedApp> {
  const store = createMemoryStore();
  if (options.portfolio) await store.save({ portfolio: options.portfolio, labels: options.labels ?? new Map() });
  return renderInApp(
    <SyncProvided value={{ ...syncOff, yetkiOf: options.yetkiOf ?? syncOff.yetkiOf }}>{children}</SyncProvided>,
    store,
  );
}
