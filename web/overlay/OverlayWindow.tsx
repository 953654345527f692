// The overlay page of window "main": the dictation box, the answer panel and the placement frame.
import { useState } from 'react';
import { OverlayPage } from './components/OverlayPage';
import { overlayRuntime } from './startupRuntime';

export function OverlayWindow() {
  const [runtime] = useState(overlayRuntime);
  return <OverlayPage runtime={runtime} />;
}
