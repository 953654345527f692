import React from 'react';
import { createRoot } from 'react-dom/client';
import { ErrorBoundary } from './shell/ErrorBoundary';
import { I18nProvider } from './shell/i18n';
import { WindowRouter } from './shell/WindowRouter';
import './shell/index.css';

createRoot(document.getElementById('root')!).render(
  <React.StrictMode>
    <ErrorBoundary>
      <I18nProvider>
        <WindowRouter />
      </I18nProvider>
    </ErrorBoundary>
  </React.StrictMode>,
);
