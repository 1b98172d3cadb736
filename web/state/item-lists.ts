// The five portfolio lists that hold items, each with the key that names an
// entry: the id used for labels, payment targets and every screen.

import type { CardEntry, Loan, Obligation, OverdraftEntry, PersonalDebtEntry, Portfolio } from '../engine';

export interface ItemLists {
  cards: CardEntry;
  overdrafts: OverdraftEntry;
  loans: Loan;
  obligations: Obligation;
  personal_debts: PersonalDebtEntry;
}

export type ItemListName = keyof ItemLists;
export type ItemEntry = ItemLists[ItemListName];

/** In the order items are searched. */
export const ITEM_LISTS: readonly ItemListName[] = ['cards', 'overdrafts', 'loans', 'obligations', 'personal_debts'];

export function itemKey(list: ItemListName, entry: ItemEntry): string {
  switch (list) {
    case 'cards':
    case 'overdrafts':
      return (entry as CardEntry | OverdraftEntry).account.source_id;
    case 'loans':
    case 'obligations':
      return (entry as Loan | Obligation).id;
    case 'personal_debts':
      return (entry as PersonalDebtEntry).debt.id;
  }
}

export function itemList(portfolio: Portfolio, list: ItemListName): readonly ItemEntry[] | undefined {
  return portfolio[list] as readonly ItemEntry[] | undefined;
}

export interface ItemSlot {
  list: ItemListName;
  index: number;
}

export function findItemSlot(portfolio: Portfolio, id: string): ItemSlot | null {
  for (const list of ITEM_LISTS) {
    const index = (itemList(portfolio, list) ?? []).findIndex((entry) => itemKey(list, entry) === id);
    if (index >= 0) return { list, index };
  }
  return null;
}

/** The portfolio with every item list filtered by its keys; absent lists stay absent. */
export function filterItems(portfolio: Portfolio, keep: (id: string, list: ItemListName) => boolean): Portfolio {
  const next: Portfolio = { ...portfolio };
  for (const list of ITEM_LISTS) {
    const entries = itemList(portfolio, list);
    if (entries) (next as Record<ItemListName, unknown>)[list] = entries.filter((e) => keep(itemKey(list, e), list));
  }
  return next;
}

/** Every item id of the portfolio, list by list. */
export function itemIds(portfolio: Portfolio): string[] {
  return ITEM_LISTS.flatMap((list) => (itemList(portfolio, list) ?? []).map((entry) => itemKey(list, entry)));
}
