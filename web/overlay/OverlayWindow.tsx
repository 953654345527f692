// The overlay page of window "main": the dictation box, the answer panel and the placement frame.
import { useState } from 'react';
import { currentWindow } from '../shell/window';
import { OverlayPage } from './components/OverlayPage';
import { overlayRuntime } from './startupRuntime';

const startDragging = () => currentWindow.startDragging();

export function OverlayWindow() {
  const [runtime] = useState(overlayRuntime);
  return <OverlayPage runtime={runtime} startDragging={startDragging} />;
}
