// One block of the Analysis screen: a heading in the block's tone, a headline
// figure with the line under it, then the block's own drawing or list.

import type { ComponentChildren } from 'preact';

export function AnalysisCard({
  ton,
  baslik,
  deger,
  alt,
  genis,
  liste,
  children,
}: {
  ton: string;
  baslik: string;
  deger?: ComponentChildren;
  alt?: ComponentChildren;
  genis?: boolean;
  /** The block lists every item of a kind: a long list in a large portfolio. */
  liste?: boolean;
  children?: ComponentChildren;
}) {
  return (
    <section class={`an-kart${genis ? ' genis' : ''}${liste ? ' liste' : ''}`} style={{ '--ton': ton }}>
      <h2 class="an-baslik">
        <span class="an-isaret" aria-hidden="true" />
        {baslik}
      </h2>
      {deger !== undefined && deger !== null && deger !== '' && <div class="an-deger num">{deger}</div>}
      {alt !== undefined && alt !== null && alt !== '' && <p class="an-alt">{alt}</p>}
      <div class="an-govde">{children}</div>
    </section>
  );
}
