// Last-resort catcher for render failures: once a descendant throws while rendering, the whole
// window shows the crash panel until the page is loaded anew.
import { Component, type ReactNode } from 'react';

interface State {
  hasError: boolean;
  error: unknown;
}

export function errorText(error: unknown): string {
  const message = error instanceof Error ? error.message : (error as { message?: unknown } | null)?.message;
  if (typeof message === 'string' && message !== '') return message;
  return String(error);
}

export class ErrorBoundary extends Component<{ children?: ReactNode }, State> {
  state: State = { hasError: false, error: undefined };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error };
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div
        translate="no"
        style={{ padding: 20, color: 'red', background: '#111', height: '100vh', width: '100vw', boxSizing: 'border-box' }}
      >
        <h2>Crash!</h2>
        <pre style={{ whiteSpace: 'pre-wrap', fontSize: '12px' }}>{errorText(this.state.error)}</pre>
      </div>
    );
  }
}
