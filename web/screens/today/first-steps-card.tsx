// "İlk adımlar": what is left of setup, until it is done or hidden. The card
// follows the stored setup progress, which the wizard and Settings change
// too; every write announces itself with a window event.

import { useEffect, useState } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { readSetupProgress, SETUP_PROGRESS_EVENT, writeSetupProgress } from '../../storage/setup-progress';
import { setupChecklist } from './today-model';

export function FirstStepsCard() {
  const { data } = useAppState();
  const { open } = useAppNavigation();
  const [bitti, setBitti] = useState(() => readSetupProgress().bitti);

  useEffect(() => {
    const reread = () => setBitti(readSetupProgress().bitti);
    reread();
    window.addEventListener(SETUP_PROGRESS_EVENT, reread);
    return () => window.removeEventListener(SETUP_PROGRESS_EVENT, reread);
  }, []);

  if (bitti) return null;
  const list = setupChecklist(data);
  const steps = [
    { text: 'Kartlarını ekle', done: list.kart },
    { text: list.ekstresiz > 0 && list.kart ? `Son ekstreleri gir (${list.ekstresiz} kart)` : 'Son ekstreleri gir', done: list.ekstre },
    { text: 'Kredi ve düzenli ödemeler', done: list.diger },
  ];
  const done = steps.filter((step) => step.done).length;
  if (done === steps.length) return null;
  return (
    <section class="ilk-adimlar" aria-label="İlk adımlar">
      <div>
        <h2>İlk adımlar</h2>
        <p>{`${done} / ${steps.length} tamamlandı`}</p>
      </div>
      <ul class="ia-liste">
        {steps.map((step) => (
          <li key={step.text} class={step.done ? 'tamam' : undefined}>
            <i aria-hidden="true">{step.done ? '✓' : ''}</i>
            {step.text}
          </li>
        ))}
      </ul>
      <button type="button" class="btn-primary" onClick={() => open({ type: 'sihirbaz' })}>
        Kuruluma devam
      </button>
      <button type="button" class="ia-gizle" onClick={() => writeSetupProgress({ bitti: true })}>
        Gizle
      </button>
    </section>
  );
}
