import { KindTileIcon } from '../../forms/kit/icons';
import { useAppNavigation } from '../../state/app-context';
import { writeSetupProgress } from '../../storage/setup-progress';
import { OTHER_DEBT_TILES } from './wizard-content';
import { WizardHeading } from './wizard-heading';

/** The step the wizard comes back to after a form was opened from here. */
const AFTER_FORM_STEP = 5;

export function OtherDebtsStep() {
  const { open } = useAppNavigation();
  return (
    <>
      <WizardHeading alt="İstersen şimdi, istersen sonra. Birini seçince formu açarız; işin bitince Bugün ekranındaki İlk adımlar kartından kuruluma dönersin.">
        Kartlar dışında borcun var mı?
      </WizardHeading>
      <div class="ek-grid sh-diger">
        {OTHER_DEBT_TILES.map((tile) => (
          <button
            key={tile.kind}
            type="button"
            class="ek-tile"
            onClick={() => {
              // The form replaces the wizard for good; the next opening starts past this step.
              writeSetupProgress({ adim: AFTER_FORM_STEP });
              open({ type: 'add-form', kind: tile.kind });
            }}
          >
            <span class={`ek-ico ek-ico-${tile.ikon}`}>
              <KindTileIcon ad={tile.ikon} size={28} />
            </span>
            <b>{tile.title}</b>
            <span>{tile.sub}</span>
          </button>
        ))}
      </div>
    </>
  );
}
