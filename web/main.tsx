import React from 'react';
import { createRoot } from 'react-dom/client';
import { installDragRegions } from './shell/dragRegions';
import { ErrorBoundary } from './shell/ErrorBoundary';
import { I18nProvider } from './shell/i18n';
import { WindowRouter } from './shell/WindowRouter';
import { currentWindow } from './shell/window';
import './shell/index.css';

// One listener for the whole page: elements marked as drag regions move the window.
installDragRegions(document, () => currentWindow.startDragging());

createRoot(document.getElementById('root')!).render(
  <React.StrictMode>
    <ErrorBoundary>
      <I18nProvider>
        <WindowRouter />
      </I18nProvider>
    </ErrorBoundary>
  </React.StrictMode>,
);
