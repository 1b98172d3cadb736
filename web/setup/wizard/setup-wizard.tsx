// The setup wizard: a full-window overlay of its own (not the modal kit: it
// makes nothing inert and keeps no focus trap) with the step bar, the current
// step's body and the footer. Only the current step is mounted: a step that
// holds typed input keeps it through its keeper, which every way out of the
// step asks first. Each step change is remembered, so the wizard reopens where
// the user left it.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useAppNavigation } from '../../state/app-context';
import { readSetupProgress, writeSetupProgress } from '../../storage/setup-progress';
import { CardsStep } from './cards-step';
import { OtherDebtsStep } from './other-debts-step';
import { ProfilesStep } from './profiles-step';
import { SecurityStep } from './security-step';
import { StatementsStep } from './statements-step';
import { mayLeaveStep, StepKeeperContext, type StepKeeperSlot } from './step-keeper';
import { WelcomeStep } from './welcome-step';
import { LAST_STEP, WIZARD_STEPS } from './wizard-content';
import './wizard.css';

const STEP_BODIES = [WelcomeStep, ProfilesStep, CardsStep, StatementsStep, OtherDebtsStep, SecurityStep];

/** The stored step, capped at the last; anything unreadable starts at the first. */
export function startingStep(stored: number): number {
  return Number.isFinite(stored) && stored > 0 ? Math.min(Math.floor(stored), LAST_STEP) : 0;
}

/** Another dialog inside the overlay (the import sheet) takes Escape for itself. */
function innerDialogOpen(overlay: HTMLElement): boolean {
  return [...overlay.querySelectorAll('[role="dialog"]')].some((el) => el !== overlay);
}

export function SetupWizard() {
  const { close } = useAppNavigation();
  const [step, setStep] = useState(() => startingStep(readSetupProgress().adim));
  const overlay = useRef<HTMLDivElement>(null);
  const keeper = useRef<StepKeeperSlot['current']>(null);
  const shown = useRef(true);

  /** Runs `then` once the step shown may be left, unless the wizard has gone meanwhile. */
  async function leaveStep(then: () => void) {
    if ((await mayLeaveStep(keeper)) && shown.current) then();
  }

  // Escape must reach the latest render.
  const leaveAndClose = useRef(() => {});
  leaveAndClose.current = () => void leaveStep(close);

  // Listening from the moment it is drawn: a key pressed before the next
  // frame would otherwise go nowhere.
  useLayoutEffect(() => {
    overlay.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || !overlay.current || innerDialogOpen(overlay.current)) return;
      leaveAndClose.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      shown.current = false;
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  function go(to: number) {
    const next = Math.max(0, Math.min(LAST_STEP, to));
    if (next === step) return;
    void leaveStep(() => {
      setStep(next);
      writeSetupProgress({ adim: next });
    });
  }

  function finish() {
    writeSetupProgress({ bitti: true, adim: 0 });
    close();
  }

  const Body = STEP_BODIES[step]!;
  return (
    <div ref={overlay} class="sh-arka" role="dialog" aria-modal="true" aria-labelledby="sh-baslik" tabIndex={-1}>
      <div class="sh-kutu">
        <header class="sh-bas">
          <ol class="sh-adimlar" aria-label="Adımlar">
            {WIZARD_STEPS.map((title, k) => (
              <li key={title} class={k === step ? 'su' : k < step ? 'gecti' : undefined}>
                <button type="button" aria-current={k === step ? 'step' : undefined} onClick={() => go(k)}>
                  <span class="sh-no">{k < step ? '✓' : String(k + 1)}</span>
                  <span class="sh-ad">{title}</span>
                </button>
              </li>
            ))}
          </ol>
          <button type="button" class="sh-sonra" onClick={() => leaveAndClose.current()}>
            Sonra devam et
          </button>
        </header>
        <div class="sh-govde">
          <StepKeeperContext.Provider value={keeper}>
            <Body key={step} />
          </StepKeeperContext.Provider>
        </div>
        <footer class="sh-alt">
          {step > 0 ? (
            <button type="button" class="btn-plain" onClick={() => go(step - 1)}>
              Geri
            </button>
          ) : (
            <span />
          )}
          <span class="sh-ilerleme">{`${step + 1} / ${WIZARD_STEPS.length}`}</span>
          {step === LAST_STEP ? (
            <button type="button" class="btn-primary" onClick={finish}>
              Bitir
            </button>
          ) : (
            <button type="button" class="btn-primary" onClick={() => go(step + 1)}>
              {step === 0 ? 'Başlayalım' : 'İleri'}
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}
