// How the window paints, as the host tells the page: on the CPU it adds
// "cizim=islemci" to the start page's address. The page's first script then
// marks the document (`data-cizim="islemci"` on the root), and the style
// sheet draws its light look there: shadows without blur, flat panels and
// page. Where the host says nothing (a window that paints on a GPU, a
// browser) the look stays as it is.

const PARAMETER = 'cizim';
const ON_THE_CPU = 'islemci';

/** True when the page's address (its query, as `location.search` gives it) says the window paints on the CPU. */
export function paintsOnCpu(search: string): boolean {
  return new URLSearchParams(search).get(PARAMETER) === ON_THE_CPU;
}

/** Marks the document for the light look when the window paints on the CPU; before anything is drawn. */
export function applyPaintPath(search: string, root: HTMLElement): void {
  if (paintsOnCpu(search)) root.setAttribute(`data-${PARAMETER}`, ON_THE_CPU);
}
