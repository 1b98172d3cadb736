import type { ComponentChildren } from 'preact';

/** A step's title (the wizard dialog's label) and its optional sub-text. */
export function WizardHeading({ children, alt }: { children: ComponentChildren; alt?: string }) {
  return (
    <div class="sh-baslik">
      <h2 id="sh-baslik">{children}</h2>
      {alt !== undefined && <p>{alt}</p>}
    </div>
  );
}
