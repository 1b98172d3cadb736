// The theme choice as a row of icon buttons: in the sidebar and in the
// settings alike. Every switch on the page follows the one choice.

import { themeChoices, useTheme, type Theme } from '../../ui/theme';
import { Icon } from '../../ui/icon';

/** The icon of each theme choice. */
export const THEME_ICONS: Readonly<Record<Theme, string>> = { koyu: 'moon', acik: 'sun', sistem: 'monitor' };

export interface ThemeSwitchProps {
  /** Classes added to "tema tema-simge". */
  sinif?: string;
  simgeBoyu: number;
}

export function ThemeSwitch({ sinif, simgeBoyu }: ThemeSwitchProps) {
  const [theme, setTheme] = useTheme();
  return (
    <div class={sinif ? `tema tema-simge ${sinif}` : 'tema tema-simge'} role="radiogroup" aria-label="Tema">
      {themeChoices.map((choice) => (
        <button
          key={choice.id}
          type="button"
          role="radio"
          aria-checked={theme === choice.id}
          aria-label={choice.label}
          title={choice.label}
          onClick={() => setTheme(choice.id)}
        >
          <Icon name={THEME_ICONS[choice.id]} size={simgeBoyu} />
        </button>
      ))}
    </div>
  );
}
