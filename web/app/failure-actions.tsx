// What a part of the window that failed offers: the reassurance that nothing
// was lost, another try, and reloading the whole page.

export const DATA_SAFE_TEXT = 'Verin güvende; diskteki hâliyle duruyor. Yeniden dene, olmazsa uygulamayı yenile.';

export function RetryButtons({ onRetry }: { onRetry: () => void }) {
  return (
    <div class="hata-siniri-dugmeler">
      <button type="button" class="btn-primary" onClick={onRetry}>
        Yeniden dene
      </button>
      <button type="button" class="ghost" onClick={() => location.reload()}>
        Uygulamayı yenile
      </button>
    </div>
  );
}
