// Page boot: the stored theme before anything is drawn, then the store, then
// the component tree into #root.

import { render } from 'preact';
import '../ui/styles/index.css';
import { AppProvider } from './app-provider';
import { applyTheme, storedTheme } from '../ui/theme';
import { AppShell } from './app-shell';
import { chooseStore } from './choose-store';
import { ErrorBoundary } from './error-boundary';

applyTheme(storedTheme());
const store = chooseStore();

const root = document.getElementById('root');
if (root) {
  render(
    <ErrorBoundary>
      <AppProvider store={store}>
        <ErrorBoundary>
          <AppShell />
        </ErrorBoundary>
      </AppProvider>
    </ErrorBoundary>,
    root,
  );
}
