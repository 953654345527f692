// Picks the window's page by its label. The label is read once per page load; nothing else in the
// pages decides which page to show. The settings and answer pages are chunks of their own, so the
// overlay window does not load them; a page's chunk is requested as soon as the label is read, so
// every window still has its page loaded at program start.
import { lazy, Suspense, useEffect, useState } from 'react';
import { OverlayWindow } from '../overlay/OverlayWindow';
import { currentWindow } from './window';

const panel = { color: 'white', background: '#111', padding: 20 } as const;

const loadSettingsPage = () => import('../settings/SettingsWindow').then((m) => ({ default: m.SettingsWindow }));
const loadAnswerPage = () => import('../answers/AnswerWindow').then((m) => ({ default: m.AnswerWindow }));

/** One request per page kind for the whole page load, shared by the early start and React.lazy. */
function once<T>(load: () => Promise<T>): () => Promise<T> {
  let started: Promise<T> | undefined;
  return () => (started ??= load());
}
const settingsChunk = once(loadSettingsPage);
const answerChunk = once(loadAnswerPage);
const SettingsPage = lazy(settingsChunk);
const AnswerPage = lazy(answerChunk);

function LoadingPanel() {
  return (
    <div translate="no" style={panel}>
      Loading Window...
    </div>
  );
}

export function WindowRouter({ readLabel = () => currentWindow.label }: { readLabel?: () => string }) {
  const [label, setLabel] = useState<string | null>(null);
  const [initError, setInitError] = useState<string | null>(null);

  useEffect(() => {
    try {
      const read = readLabel();
      // Start fetching the page's code now, before React asks for it.
      if (read === 'settings') void settingsChunk().catch(() => undefined);
      if (read === 'answer') void answerChunk().catch(() => undefined);
      setLabel(read);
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
  if (label === 'settings' || label === 'answer') {
    return <Suspense fallback={<LoadingPanel />}>{label === 'settings' ? <SettingsPage /> : <AnswerPage />}</Suspense>;
  }
  if (label !== null) return <OverlayWindow />;
  return <LoadingPanel />;
}
