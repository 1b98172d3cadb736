import type { Owner } from '../../engine';

export function ProfileEditor({ sahip, onBitti }: { sahip: Owner; onBitti: () => void }) {
  return (
    <div class="ayr-duzen">
      <span>{sahip.name}</span>
      <button type="button" class="btn-plain" onClick={onBitti}>
        Vazgeç
      </button>
    </div>
  );
}
