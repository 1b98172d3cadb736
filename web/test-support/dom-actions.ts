// What a user does to a drawn component in a happy-dom test, each step
// wrapped so that Preact has drawn its result before the test looks.

import { act } from 'preact/test-utils';

export async function press(element: Element | null | undefined): Promise<void> {
  if (!element) throw new Error('nothing to press');
  await act(async () => {
    (element as HTMLElement).click();
  });
  await act(async () => {});
}

export async function typeInto(input: Element | null, text: string): Promise<void> {
  const field = input as HTMLInputElement | HTMLSelectElement;
  await act(async () => {
    field.value = text;
    field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

export async function pressEnter(element: Element | null): Promise<void> {
  await act(async () => {
    element!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  });
  await act(async () => {});
}

export const textsOf = (root: ParentNode, selector: string): (string | null)[] =>
  [...root.querySelectorAll(selector)].map((el) => el.textContent);

/** The button whose text, trimmed, is `text`. */
export const buttonNamed = (root: ParentNode, text: string): HTMLButtonElement | undefined =>
  [...root.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === text);

/**
 * What a screen reader reads as the name of an element named by its content:
 * its text without the parts hidden from it, spaces folded.
 */
export function spokenText(element: Element): string {
  const parts: string[] = [];
  const walk = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) parts.push(node.textContent ?? '');
    else if (node instanceof Element && node.getAttribute('aria-hidden') !== 'true') node.childNodes.forEach(walk);
  };
  walk(element);
  return parts.join('').replace(/\s+/g, ' ').trim();
}
