// How the finished text is put into a window ("insert-method") and which window gets it
// ("insert-target"). Reads both keys each time it is shown and stores every click.
import { useEffect, useState } from 'react';
import { normalizeInsertTarget } from '../../../ai/apps';
import { readSetting, settingsStore, writeSetting } from '../../../shell/store';
import { textChooser, type ChooseText, type UiLanguage } from '../../../shell/translations';

interface Option {
  id: string;
  title: [string, string];
  text: [string, string];
}

const methods: readonly Option[] = [
  {
    id: 'auto',
    title: ['Automatic', 'Automatisch'],
    text: [
      'Short texts are typed, long ones pasted (fast, and safe if you click elsewhere meanwhile).',
      'Kurze Texte werden getippt, lange eingefügt (schnell und sicher, auch wenn du währenddessen klickst).',
    ],
  },
  {
    id: 'type',
    title: ['Always type', 'Immer tippen'],
    text: [
      'Key by key, like a keyboard. Works almost everywhere, but slow for long texts.',
      'Zeichen für Zeichen wie eine Tastatur. Klappt fast überall, ist bei langen Texten aber langsam.',
    ],
  },
  {
    id: 'paste',
    title: ['Always paste', 'Immer einfügen'],
    text: [
      'Via the clipboard and Ctrl+V; your clipboard is restored afterwards.',
      'Über die Zwischenablage und Strg+V; deine Zwischenablage wird danach wiederhergestellt.',
    ],
  },
];

const targets: readonly Option[] = [
  {
    id: 'start',
    title: ['Where I started (recommended)', 'Wo ich angefangen habe (empfohlen)'],
    text: [
      'If you switch windows while talking, the text still goes into the window you started in. If that window was closed, the text is put on the clipboard.',
      'Wechselst du beim Sprechen das Fenster, landet der Text trotzdem im Fenster, in dem du angefangen hast. Wurde es geschlossen, kommt der Text in die Zwischenablage.',
    ],
  },
  {
    id: 'front',
    title: ['Where I am at the end', 'Wo ich am Ende bin'],
    text: ['The text goes into whatever window is in front when it is ready.', 'Der Text landet in dem Fenster, das vorne ist, wenn er fertig ist.'],
  },
];

function OptionGroup({
  label,
  heading,
  options,
  chosen,
  onChoose,
  columns,
  name,
}: {
  label: ChooseText;
  heading: [string, string];
  options: readonly Option[];
  chosen: string;
  onChoose: (id: string) => void;
  columns: string;
  name: string;
}) {
  const title = label(...heading);
  return (
    <div className="flex flex-col gap-2">
      <h3 className="text-sm font-medium text-slate-200">{title}</h3>
      <div role="radiogroup" aria-label={title} data-group={name} className={`grid gap-2 ${columns}`}>
        {options.map((option) => {
          const selected = option.id === chosen;
          return (
            <button
              key={option.id}
              type="button"
              role="radio"
              aria-checked={selected}
              data-option={option.id}
              onClick={() => onChoose(option.id)}
              className={`flex flex-col gap-1 rounded-lg border p-3 text-left transition-colors ${
                selected ? 'border-cyan-500 bg-cyan-500/10' : 'border-slate-800 bg-slate-900/60 hover:border-slate-600'
              }`}
            >
              <span className={`text-sm font-medium ${selected ? 'text-cyan-200' : 'text-slate-100'}`}>{label(...option.title)}</span>
              <span className="text-xs text-slate-400">{label(...option.text)}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}

export function InsertionSettings({ lang }: { lang: UiLanguage }) {
  const label = textChooser(lang);
  // The stored method as it is: one that is none of the three ids selects no button.
  const [method, setMethod] = useState<string>('auto');
  const [target, setTarget] = useState<string>('start');

  useEffect(() => {
    let current = true;
    Promise.all([readSetting(settingsStore, 'insert-method'), readSetting(settingsStore, 'insert-target')]).then(
      ([storedMethod, storedTarget]) => {
        if (!current) return;
        setMethod(storedMethod === undefined || storedMethod === null ? 'auto' : String(storedMethod));
        setTarget(normalizeInsertTarget(storedTarget));
      },
      // Unreadable: the choices stay as shown.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);

  const choose = (key: 'insert-method' | 'insert-target', set: (id: string) => void) => (id: string) => {
    set(id);
    void writeSetting(settingsStore, key, id);
  };

  return (
    <div translate="no" className="flex flex-col gap-5">
      <OptionGroup
        name="insert-method"
        label={label}
        heading={['How text is inserted', 'So wird der Text eingefügt']}
        options={methods}
        chosen={method}
        onChoose={choose('insert-method', setMethod)}
        columns="md:grid-cols-3"
      />
      <OptionGroup
        name="insert-target"
        label={label}
        heading={['Which window gets the text', 'Welches Fenster den Text bekommt']}
        options={targets}
        chosen={target}
        onChoose={choose('insert-target', setTarget)}
        columns="md:grid-cols-2"
      />
    </div>
  );
}
