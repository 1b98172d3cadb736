// One row of a bar list that opens its item: the name with an optional mark
// and the value above, a bar as long as its share below. The list draws its
// rows in steps.

export function barWidth(share: number): string {
  return `${Math.max(3, Math.min(100, share * 100))}%`;
}

export function HorizontalBar({
  ad,
  alt,
  oran,
  deger,
  ton,
  isaret,
  onClick,
}: {
  ad: string;
  alt?: string | undefined;
  oran: number;
  deger: string;
  ton: string;
  isaret?: string | undefined;
  onClick: () => void;
}) {
  return (
    <button type="button" class="an-yatay" data-step-row onClick={onClick}>
      <span class="an-yatay-ust">
        <b title={ad}>{ad}</b>
        {isaret && <em>{isaret}</em>}
        <span class="num">{deger}</span>
      </span>
      <span class="an-yatay-iz">{oran > 0 && <i style={{ width: barWidth(oran), backgroundColor: ton }} />}</span>
      {alt && <small>{alt}</small>}
    </button>
  );
}
