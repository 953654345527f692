import React from 'react';
import { createRoot } from 'react-dom/client';
import './shell/index.css';

// Placeholder page per window label until the real page shell lands.
function currentLabel(): string {
  const w = window as unknown as { __SOTTOVOX__?: { label?: string } };
  return w.__SOTTOVOX__?.label ?? new URLSearchParams(location.search).get('label') ?? 'main';
}

function Page() {
  const label = currentLabel();
  return (
    <div className="p-4 font-sans" data-page={label}>
      Sottovox: {label}
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <React.StrictMode>
    <Page />
  </React.StrictMode>,
);
