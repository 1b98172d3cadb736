// @vitest-environment happy-dom
// Focus, inert and pointer rules need a layout engine: e2e/tests/modal.test.mjs.
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { QuickFormFrame } from './modal';

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

describe('QuickFormFrame', () => {
  it('is a dialog of its own whose close returns to the layer it came from', async () => {
    rendered = await renderInApp(
      <QuickFormFrame title="Ödeme" footer={<button type="button">Kaydet</button>}>
        <input />
      </QuickFormFrame>,
    );
    await act(async () => rendered.navigation().open({ type: 'pay', item_ref: 'x', geri: { type: 'detail', ref: 'k1' } }));
    const section = rendered.root.querySelector('.modal-backdrop > section.modal.dialog[role=dialog][aria-modal=true]')!;
    expect([section.getAttribute('aria-label'), section.querySelector('.modal-head h2')?.textContent]).toEqual(['Ödeme', 'Ödeme']);
    expect(section.querySelector('.modal-foot button')?.textContent).toBe('Kaydet');
    await act(async () => section.querySelector<HTMLButtonElement>('.modal-x[aria-label=Kapat]')!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'k1' });
  });

  it('inside the quick sheet is a page with a way back to the list', async () => {
    const onGeri = vi.fn();
    rendered = await renderInApp(
      <QuickFormFrame title="Ödeme" gomulu={{ onGeri }} footer={<button type="button">Kaydet</button>}>
        <input />
      </QuickFormFrame>,
    );
    expect(rendered.root.querySelector('.modal')).toBeNull();
    const page = rendered.root.querySelector('.hz-form')!;
    expect([...page.children].map((c) => c.className || c.tagName)).toEqual(['hz-geri', 'INPUT', 'hz-form-alt']);
    expect(page.querySelector('.hz-geri')?.textContent).toBe('← Listeye dön');
    await act(async () => page.querySelector<HTMLButtonElement>('.hz-geri')!.click());
    expect(onGeri).toHaveBeenCalledOnce();
  });
});
