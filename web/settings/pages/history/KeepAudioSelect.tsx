// How long recordings stay. The choice is stored at once; the overlay applies it at its next start
// or saved dictation.
import { useEffect, useState } from 'react';
import { audioRetentionOptions, normalizeAudioRetention, type AudioRetention } from '../../../shell/retention';
import { readSetting, settingsStore, writeSetting, type StoreHandle } from '../../../shell/store';
import { chooseText, type UiLanguage } from '../../../shell/translations';
import { Card, CardTitle, Hint, selectClass } from '../textStyle/ui';

const optionTexts: Record<AudioRetention, readonly [string, string]> = {
  keep: ['Until I delete the entry', 'Bis ich den Eintrag lösche'],
  failed: ['Only when transcription failed', 'Nur wenn die Erkennung fehlschlug'],
  '1': ['1 day', '1 Tag'],
  '7': ['7 days', '7 Tage'],
  '30': ['30 days', '30 Tage'],
  '90': ['90 days', '90 Tage'],
};

export function KeepAudioSelect({ language, store = settingsStore }: { language: UiLanguage; store?: StoreHandle }) {
  const label = (en: string, de: string) => chooseText(language, en, de);
  const [value, setValue] = useState<AudioRetention>('keep');

  useEffect(() => {
    let shown = true;
    void readSetting(store, 'audio-retention').then((stored) => {
      if (shown) setValue(normalizeAudioRetention(stored));
    });
    return () => {
      shown = false;
    };
  }, [store]);

  const heading = label('Keep audio recordings', 'Audioaufnahmen aufbewahren');
  return (
    <Card data-card="keep-audio" translate="no">
      <CardTitle>
        <label htmlFor="keep-audio">{heading}</label>
      </CardTitle>
      <Hint className="mt-1">
        {label(
          'The text stays in History; only the recording is deleted. Recordings are stored unencrypted on this PC. Changes apply from the next start or dictation.',
          'Der Text bleibt im Verlauf, nur die Aufnahme wird gelöscht. Aufnahmen liegen unverschlüsselt auf diesem PC. Wirkt ab dem nächsten Start oder Diktat.',
        )}
      </Hint>
      <select
        id="keep-audio"
        aria-label={heading}
        className={`${selectClass} mt-3 w-full`}
        value={value}
        onChange={(event) => {
          const next = normalizeAudioRetention(event.target.value);
          setValue(next);
          void writeSetting(store, 'audio-retention', next);
        }}
      >
        {audioRetentionOptions.map((option) => (
          <option key={option} value={option}>
            {label(...optionTexts[option])}
          </option>
        ))}
      </select>
    </Card>
  );
}
