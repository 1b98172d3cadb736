import { KindTileIcon } from '../../forms/kit/icons';
import { useAppNavigation } from '../../state/app-context';
import { WELCOME_POINTS } from './wizard-content';
import { WizardHeading } from './wizard-heading';

export function WelcomeStep() {
  const { open } = useAppNavigation();
  return (
    <>
      <WizardHeading alt="Birkaç dakikada kartlarını ve borçlarını ekleyelim. İstediğin adımı atlayabilirsin; sonra kaldığın yerden devam edersin.">
        Pelko'ya hoş geldin
      </WizardHeading>
      <ul class="sh-tanitim">
        {WELCOME_POINTS.map((point) => (
          <li key={point.ikon}>
            <span class={`ek-ico ek-ico-${point.ikon}`}>
              <KindTileIcon ad={point.ikon} size={26} />
            </span>
            <b>{point.title}</b>
            <span>{point.text}</span>
          </li>
        ))}
      </ul>
      <p class="sh-gizlilik">Verin yalnız bu bilgisayarda, şifreli durur. Hesap açman gerekmez.</p>
      {/* The tour takes the wizard's place and brings it back when it closes. */}
      <button type="button" class="sh-tur" onClick={() => open({ type: 'tur', geri: { type: 'sihirbaz' } })}>
        Önce kısa bir tur: Pelko nasıl kullanılır? ›
      </button>
    </>
  );
}
