// The sidebar: brand and collapse button, profile chooser, tabs, quick
// actions, settings and the theme switch. Collapsed, it is a column of icons
// whose tooltips carry the labels.

import { visibleOwners } from '../state/profiles';
import { allOwners } from '../state/active-state';
import { useAppNavigation, useAppState } from '../state/app-context';
import { shortcutLabel } from '../storage/platform';
import { ThemeSwitch } from '../setup/settings/theme-switch';
import { profileColor } from '../ui/css-values';
import { Icon } from '../ui/icon';
import { memo } from '../ui/memo';
import { appIconUrl } from './app-icon';
import { TABS } from './tabs';

function PanelSymbol({ collapsed }: { collapsed: boolean }) {
  return (
    <svg
      width={18}
      height={18}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.7"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      <rect x="3.5" y="4.5" width="17" height="15" rx="3" />
      <path d="M9.5 4.5v15" />
      <path d={collapsed ? 'm13.5 10 2 2-2 2' : 'm15.5 10-2 2 2 2'} />
    </svg>
  );
}

function ProfileChooser() {
  const { data } = useAppState();
  const { sahip, setSahip } = useAppNavigation();
  const owners = visibleOwners(data.portfolio);
  const chosen = owners.find((o) => o.id === sahip);
  const dot = sahip === allOwners ? 'var(--accent)' : chosen ? profileColor(chosen.color) : 'var(--ink-3)';
  return (
    <label class="unit">
      <span class="unit-dot" style={{ background: dot }} />
      <select aria-label="Profil" title={chosen?.name ?? 'Tümü'} value={sahip} onChange={(e) => setSahip(e.currentTarget.value)}>
        <option value={allOwners}>Tümü</option>
        {owners.map((owner) => (
          <option key={owner.id} value={owner.id}>
            {owner.name}
          </option>
        ))}
      </select>
      <Icon name="chevron" size={14} />
    </label>
  );
}

export interface SidebarProps {
  collapsed: boolean;
  onToggle: () => void;
  addingAllowed: boolean;
  onDueFinder: () => void;
}

/** Drawn again when its props or the navigation change, not with every change of the state. */
export const Sidebar = memo(function Sidebar({ collapsed, onToggle, addingAllowed, onDueFinder }: SidebarProps) {
  const { sekme, setSekme, open } = useAppNavigation();
  const toggleLabel = collapsed ? 'Menüyü genişlet' : 'Menüyü daralt';
  const payKey = shortcutLabel('D');
  const statementKey = shortcutLabel('E');
  const onlyCollapsed = (label: string) => (collapsed ? label : undefined);

  return (
    <aside class="sidebar">
      <div class="brand">
        <img class="logo" src={appIconUrl} alt="" aria-hidden="true" draggable={false} />
        <b>Pelko</b>
        <button
          type="button"
          class="kenar-dugme"
          aria-expanded={!collapsed}
          aria-label={toggleLabel}
          title={`${toggleLabel} (${shortcutLabel('B')})`}
          onClick={onToggle}
        >
          <PanelSymbol collapsed={collapsed} />
        </button>
      </div>

      <ProfileChooser />

      <nav>
        {TABS.map((tab) => (
          <button
            key={tab.id}
            type="button"
            class={sekme === tab.id ? 'nav active' : 'nav'}
            aria-label={tab.label}
            aria-current={sekme === tab.id ? 'page' : undefined}
            title={onlyCollapsed(tab.label)}
            onClick={() => setSekme(tab.id)}
          >
            <Icon name={tab.icon} size={18} /> <span class="nav-yazi">{tab.label}</span>
          </button>
        ))}
      </nav>

      <div class="hizli-kenar" role="group" aria-label="Hızlı işlem">
        <p class="kenar-baslik">Hızlı işlem</p>
        <button
          type="button"
          class="nav hk hz-odeme"
          title={collapsed ? `Ödeme bildir (${payKey})` : payKey}
          onClick={() => open({ type: 'hizli', mod: 'odeme' })}
        >
          <Icon name="wallet" size={18} /> <span class="nav-yazi">Ödeme bildir</span>
        </button>
        <button
          type="button"
          class="nav hk hz-ekstre"
          title={collapsed ? `Ekstre gir (${statementKey})` : statementKey}
          onClick={() => open({ type: 'hizli', mod: 'ekstre' })}
        >
          <Icon name="receipt" size={18} /> <span class="nav-yazi">Ekstre gir</span>
        </button>
        {addingAllowed && (
          <button type="button" class="nav hk hz-ekle" title={onlyCollapsed('Ekle')} onClick={() => open({ type: 'add' })}>
            <Icon name="plus" size={18} /> <span class="nav-yazi">Ekle</span>
          </button>
        )}
        <button
          type="button"
          class="nav hk hz-vade"
          title={collapsed ? 'Vade bul' : 'Hangi kartla harcarsan en geç ödersin?'}
          onClick={onDueFinder}
        >
          <Icon name="vade" size={18} /> <span class="nav-yazi">Vade bul</span>
        </button>
      </div>

      <div class="settings">
        <button type="button" class="nav" title={onlyCollapsed('Ayarlar')} onClick={() => open({ type: 'settings' })}>
          <Icon name="gear" size={18} /> <span class="nav-yazi">Ayarlar</span>
        </button>
      </div>

      <div class="kenar-alt">
        <ThemeSwitch simgeBoyu={18} />
      </div>
    </aside>
  );
});
