// Placeholder answer page: hides its window when the shell asks it to close.
import { useEffect } from 'react';
import { listenEvent } from '../shell/bridge';
import { useI18n } from '../shell/i18n';
import { currentWindow } from '../shell/window';

export function AnswerWindow() {
  const { language } = useI18n();
  useEffect(() => {
    let stop: (() => void) | undefined;
    let active = true;
    void listenEvent('answer-close-requested', () => {
      void currentWindow.setSkipTaskbar(true).finally(() => currentWindow.hide());
    }).then((unlisten) => {
      if (active) stop = unlisten;
      else unlisten();
    });
    return () => {
      active = false;
      stop?.();
    };
  }, []);
  return (
    <div translate="no" className="h-full w-full bg-slate-950 p-4 text-slate-100" data-page="answer">
      {language === 'de' ? 'Noch keine Antwort.' : 'No answer yet.'}
    </div>
  );
}
