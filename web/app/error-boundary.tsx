// Catches a failure while drawing the components below it, so one broken
// screen leaves the loaded state, the providers and the data on disk alone.

import type { ComponentChildren, ErrorInfo } from 'preact';
import { Component } from 'preact';
import { reportError } from '../sync/error-reports';
import { failureText } from '../text/failure-text';
import { DATA_SAFE_TEXT, RetryButtons } from './failure-actions';
import { endStartPicture } from './start-picture';

interface State {
  error: unknown;
}

export class ErrorBoundary extends Component<{ children?: ComponentChildren }, State> {
  override state: State = { error: null };

  static override getDerivedStateFromError(error: unknown): State {
    return { error: error ?? 'bilinmeyen hata' };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Ekran hatası', error, info?.componentStack ?? '');
    // The failure is shown in the start picture's place, if one is still up.
    endStartPicture();
    reportError(error, 'ekran');
  }

  override render() {
    const { error } = this.state;
    if (error === null) return this.props.children;
    return (
      <div class="hata-siniri" role="alert">
        <h2>Bu ekran açılamadı</h2>
        <p>{DATA_SAFE_TEXT}</p>
        <code>{failureText(error)}</code>
        <RetryButtons onRetry={() => this.setState({ error: null })} />
      </div>
    );
  }
}
