// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { drawPicture, takePicture, type PictureNode } from './dom-picture';

afterEach(() => {
  document.body.innerHTML = '';
});

function fragment(html: string): HTMLElement {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  document.body.append(holder);
  return holder;
}

const drawn = (picture: unknown) => drawPicture(picture, document) as HTMLElement | null;

describe('a picture of the page', () => {
  it('draws back what was drawn: elements, attributes, text, SVG and what form fields show', () => {
    const source = fragment(
      '<section class="a" aria-label="Özet"><h1>Bugün &lt;b&gt;</h1>' +
        '<svg viewBox="0 0 10 10"><defs><linearGradient id="g"><stop offset="0"></stop></linearGradient></defs>' +
        '<rect fill="url(#g)" width="10"></rect></svg>' +
        '<input type="date"><input type="checkbox"><select><option value="a">A</option><option value="b">B</option></select>' +
        '<textarea></textarea><span style="background: var(--accent);">₺1.250</span></section>',
    );
    source.querySelector<HTMLInputElement>('input[type=date]')!.value = '2026-05-20';
    source.querySelector<HTMLInputElement>('input[type=checkbox]')!.checked = true;
    source.querySelector('select')!.value = 'b';
    source.querySelector('textarea')!.value = 'not';

    const copy = drawn(JSON.parse(JSON.stringify(takePicture(source))))!;
    expect(copy.querySelector('h1')!.textContent).toBe('Bugün <b>');
    expect(copy.querySelector('h1 b')).toBeNull();
    expect(copy.querySelector('section')!.getAttribute('aria-label')).toBe('Özet');
    expect(copy.querySelector('span')!.getAttribute('style')).toBe('background: var(--accent);');
    const gradient = copy.querySelector('defs')!.firstElementChild!;
    expect([gradient.localName, gradient.namespaceURI]).toEqual(['linearGradient', 'http://www.w3.org/2000/svg']);
    expect(copy.querySelector('rect')!.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect(copy.querySelector<HTMLInputElement>('input[type=date]')!.value).toBe('2026-05-20');
    expect(copy.querySelector<HTMLInputElement>('input[type=checkbox]')!.checked).toBe(true);
    expect(copy.querySelector('select')!.value).toBe('b');
    expect(copy.querySelector('textarea')!.value).toBe('not');
  });

  it('leaves out what it is told to skip', () => {
    const source = fragment('<main><p>kalır</p><div hidden><p>gider</p></div></main>');
    const copy = drawn(takePicture(source, (element) => element.hasAttribute('hidden')))!;
    expect(copy.textContent).toBe('kalır');
  });

  it.each<[string, PictureNode, string]>([
    ['an event handler', ['button', ['onclick', 'alert(1)', 'class', 'b'], 'x'], '<button class="b">x</button>'],
    ['a script address', ['a', ['href', 'javascript:alert(1)'], 'x'], '<a>x</a>'],
    ['another origin', ['img', ['src', 'https://example.com/x.png', 'alt', '']], '<img alt="">'],
    ['another origin without a scheme', ['img', ['src', '//example.com/x.png']], '<img>'],
    ['a script', ['div', [], ['script', [], 'alert(1)'], 'x'], '<div>x</div>'],
    ['a frame', ['div', [], ['iframe', ['src', '/x']]], '<div></div>'],
    ['a style sheet', ['div', [], ['style', [], 'body{display:none}']], '<div></div>'],
    ['a tag that is no name', ['div', [], ['img onerror=alert(1)', []]], '<div></div>'],
    ['an attribute that is no name', ['div', ['a b', 'x', 'class', 'k']], '<div class="k"></div>'],
  ])('draws no %s', (_name, picture, html) => {
    expect(drawn(picture)!.outerHTML).toBe(html);
  });

  it.each([null, 5, {}, [], [5, []], ['div', 'class']])('draws nothing of %j', (picture) => {
    expect(drawn(picture)).toBeNull();
  });

  it('keeps an address of its own origin', () => {
    expect(drawn(['img', ['src', '/assets/app-icon.png']])!.getAttribute('src')).toBe('/assets/app-icon.png');
  });
});
