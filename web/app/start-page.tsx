// The page itself, loaded by the first script (which has applied the stored
// theme): in this order error reporting, the store (chosen once, its first
// load asked for at once), then the component tree into #root, and at the
// first idle moment the browser's date fields set up.
// The inner boundary keeps the loaded state and the sync provider alive when
// a screen fails; the outer one catches failures of the providers.

import { render } from 'preact';
import '../ui/styles/index.css';
import { installErrorReporting } from '../sync/error-reports';
import { EsitlemeSaglayici } from '../sync/sync-provider';
import { AppProvider } from './app-provider';
import { AppShell } from './app-shell';
import { chooseStore, loadingAhead } from './choose-store';
import { ErrorBoundary } from './error-boundary';
import { whenIdle } from '../ui/when-idle';
import { pageRoot } from './start-picture';

installErrorReporting();
const store = loadingAhead(chooseStore());

const root = pageRoot();
if (root) {
  render(
    <ErrorBoundary>
      <AppProvider store={store}>
        <EsitlemeSaglayici>
          <ErrorBoundary>
            <AppShell />
          </ErrorBoundary>
        </EsitlemeSaglayici>
      </AppProvider>
    </ErrorBoundary>,
    root,
  );
}

// A browser sets up its date fields (the locale's formats) the first time a
// page makes one, which Today's first frame pays for the spend panel's date
// field. Made once at the page's first idle moment, the field of that frame
// costs a millisecond. Chromium finds no idle moment while a page loads: it
// runs this at the time limit, after Today is drawn, and making the field
// earlier, in the first script, drew Today no sooner there.
whenIdle(() => {
  document.createElement('input').type = 'date';
});
