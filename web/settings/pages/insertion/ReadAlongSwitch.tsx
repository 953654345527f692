// The read-along switch ("live-preview"): whether the overlay shows the last recognised words
// while recording hands-free. It reads its key each time it is shown and stores every click.
import { useEffect, useState } from 'react';
import { readSetting, settingsStore, writeSetting } from '../../../shell/store';
import { textChooser, type UiLanguage } from '../../../shell/translations';
import { Card, Switch } from '../textStyle/ui';

export function ReadAlongSwitch({ lang }: { lang: UiLanguage }) {
  const label = textChooser(lang);
  const [on, setOn] = useState(false);

  useEffect(() => {
    let current = true;
    readSetting(settingsStore, 'live-preview').then(
      (stored) => current && setOn(stored === true),
      // Unreadable: the switch stays as shown (off until a value arrives).
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);

  const heading = label('Read along in hands-free mode', 'Mitlesen im Freihand-Modus');
  const flip = () => {
    const next = !on;
    setOn(next);
    void writeSetting(settingsStore, 'live-preview', next);
  };

  return (
    <Card translate="no" data-card="read-along" className="flex items-start gap-4">
      <div className="flex flex-1 flex-col gap-1">
        <h3 className="font-medium text-slate-100">{heading}</h3>
        <p className="text-xs text-slate-400">
          {label(
            'Shows the last recognised words in the overlay about every minute, so you can see that everything arrives. Off by default, as moving text can be distracting while you talk.',
            'Zeigt etwa jede Minute die zuletzt erkannten Wörter im Overlay, damit du siehst, dass alles ankommt. Standardmäßig aus, weil wechselnder Text beim Reden ablenken kann.',
          )}
        </p>
      </div>
      <Switch on={on} label={heading} onClick={flip} />
    </Card>
  );
}

