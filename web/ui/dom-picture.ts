// A part of the page as drawn, kept as data and drawn again later without
// the components that drew it: elements with their attributes, and text.
// Drawing it back parses no markup (text goes in as text nodes, attributes
// one by one), and leaves out any attribute that could run script or reach
// another origin, so a picture never does more than show what it holds.
// Form fields keep what they show (an input's value, a choice made), which
// lives in the element's properties rather than its attributes.

/** Text, or an element: its tag, its attributes as name and value in turn, its children. */
export type PictureNode = string | PictureElement;
export interface PictureElement extends Array<string | string[] | PictureNode> {
  0: string;
  1: string[];
}

const SVG = 'http://www.w3.org/2000/svg';

/** Takes `element` and what it holds; `skip` leaves an element (and what it holds) out. */
export function takePicture(element: Element, skip: (element: Element) => boolean = () => false): PictureNode {
  const attributes: string[] = [];
  for (const { name, value } of element.attributes) attributes.push(name, value);
  if (element instanceof HTMLInputElement) {
    if (element.type === 'checkbox' || element.type === 'radio') setAttribute(attributes, 'checked', element.checked ? '' : null);
    else setAttribute(attributes, 'value', element.value);
  } else if (element instanceof HTMLOptionElement) {
    setAttribute(attributes, 'selected', element.selected ? '' : null);
  }
  const node: PictureElement = [element.localName, attributes];
  if (element instanceof HTMLTextAreaElement) {
    node.push(element.value);
    return node;
  }
  for (const child of element.childNodes) {
    if (child.nodeType === Node.TEXT_NODE) node.push((child as Text).data);
    else if (child.nodeType === Node.ELEMENT_NODE && !skip(child as Element)) node.push(takePicture(child as Element, skip));
  }
  return node;
}

function setAttribute(attributes: string[], name: string, value: string | null): void {
  for (let k = 0; k < attributes.length; k += 2) {
    if (attributes[k] === name) {
      attributes.splice(k, 2);
      break;
    }
  }
  if (value !== null) attributes.push(name, value);
}

const ADDRESS_ATTRIBUTES = new Set(['href', 'src', 'srcset', 'action', 'formaction', 'xlink:href', 'poster', 'data']);

/** Whether an attribute may be drawn back: no handler, and addresses only within the page's own origin. */
function allowed(name: string, value: string): boolean {
  const lower = name.toLowerCase();
  if (lower.startsWith('on')) return false;
  if (!ADDRESS_ATTRIBUTES.has(lower)) return true;
  // A path of this origin ("/assets/…") or a place in the page ("#…"); never "//host".
  return (value.startsWith('/') && !value.startsWith('//')) || value.startsWith('#');
}

// SVG names keep their case (linearGradient).
const TAG = /^[a-zA-Z][a-zA-Z0-9-]*$/;
// Elements that run or embed something: never drawn back.
const REFUSED_TAGS = new Set(['script', 'iframe', 'object', 'embed', 'frame', 'frameset', 'base', 'meta', 'link', 'style', 'template']);

/** Draws a picture taken by takePicture; null when it is not one. */
export function drawPicture(picture: unknown, document: Document, parentNamespace: string | null = null): Node | null {
  if (typeof picture === 'string') return document.createTextNode(picture);
  if (!Array.isArray(picture) || typeof picture[0] !== 'string' || !Array.isArray(picture[1])) return null;
  const [tag, attributes, ...children] = picture as [string, unknown[], ...unknown[]];
  if (!TAG.test(tag) || REFUSED_TAGS.has(tag.toLowerCase())) return null;
  const namespace = tag === 'svg' ? SVG : parentNamespace;
  const element = namespace ? document.createElementNS(namespace, tag) : document.createElement(tag);
  for (let k = 0; k + 1 < attributes.length; k += 2) {
    const name = attributes[k];
    const value = attributes[k + 1];
    if (typeof name !== 'string' || typeof value !== 'string' || !allowed(name, value)) continue;
    try {
      element.setAttribute(name, value);
    } catch {
      // Not an attribute name: left out.
    }
  }
  for (const child of children) {
    const drawn = drawPicture(child, document, namespace);
    if (drawn) element.appendChild(drawn);
  }
  return element;
}
