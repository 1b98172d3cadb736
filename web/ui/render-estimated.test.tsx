// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { renderEstimated } from './render-estimated';

function html(value: unknown): string {
  const root = document.createElement('div');
  render(<>{renderEstimated(value)}</>, root);
  return root.innerHTML;
}

describe('renderEstimated', () => {
  it.each([
    ['₺50 (yaklaşık)', '₺50 <span class="yaklasik">(yaklaşık)</span>'],
    ['₺50', '₺50'],
    [42, '42'],
    ['<b>x</b> (yaklaşık) + ₺5 (yaklaşık)', '&lt;b&gt;x&lt;/b&gt; <span class="yaklasik">(yaklaşık)</span> + ₺5 <span class="yaklasik">(yaklaşık)</span>'],
  ])('%j', (value, markup) => expect(html(value)).toBe(markup));
});
