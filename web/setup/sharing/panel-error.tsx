// A panel's failure line, announced when it appears.

export function PanelError({ hata }: { hata: string | null }) {
  if (hata === null) return null;
  return (
    <p class="py-hata" role="alert">
      {hata}
    </p>
  );
}
