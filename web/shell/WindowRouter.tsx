// Picks the window's page by its label. The label is read once per page load; nothing else in the
// pages decides which page to show.
import { useEffect, useState } from 'react';
import { AnswerWindow } from '../answers/AnswerWindow';
import { OverlayWindow } from '../overlay/OverlayWindow';
import { SettingsWindow } from '../settings/SettingsWindow';
import { currentWindow } from './window';

const panel = { color: 'white', background: '#111', padding: 20 } as const;

export function WindowRouter({ readLabel = () => currentWindow.label }: { readLabel?: () => string }) {
  const [label, setLabel] = useState<string | null>(null);
  const [initError, setInitError] = useState<string | null>(null);

  useEffect(() => {
    try {
      setLabel(readLabel());
    } catch (error) {
      const message = (error as { message?: unknown } | null)?.message;
      setInitError(typeof message === 'string' && message !== '' ? message : String(error));
    }
    // Read once per page load: the router never changes page afterwards.
  }, []);

  if (initError !== null) {
    return (
      <div translate="no" style={{ ...panel, color: 'red' }}>
        Init Error: {initError}
      </div>
    );
  }
  if (label === 'settings') return <SettingsWindow />;
  if (label === 'answer') return <AnswerWindow />;
  if (label !== null) return <OverlayWindow />;
  return (
    <div translate="no" style={panel}>
      Loading Window...
    </div>
  );
}
