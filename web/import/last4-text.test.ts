import { describe, expect, it } from 'vitest';
import { last4FromText } from './last4-text';

describe('last4FromText', () => {
  it.each([
    ['1234', '1234'],
    [' **** 1234 ', '1234'],
    ['•••• 1234', '1234'],
    ['xxxx-1234', '1234'],
    // Bank lists print the first six and the last four.
    ['5555 55** **** 4444', '4444'],
    ['555555******4444', '4444'],
    ['5555-55XX-XXXX-4444', '4444'],
    ['12345', null],
    ['son 1234', null],
    ['123', null],
    ['•••• 12345', null],
    ['5555 5555 5555 **44', null],
    // Digits alone, or 13 or more of them, are no masked number.
    ['5555 55 4444', null],
    ['5555 5555 5555 5*** 4444', null],
  ])('%j', (text, last4) => expect(last4FromText(text)).toBe(last4));
});
