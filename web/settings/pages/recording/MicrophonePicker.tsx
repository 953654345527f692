// The microphone card of the Recording page: the input to record with, names revealed on request,
// and a five-second level test of the chosen input.
import { useCallback, useEffect, useRef, useState } from 'react';
import { HelpHint } from '../../../help/HelpHint';
import { deleteSetting, readSetting, writeSetting } from '../../../shell/store';
import { chooseText } from '../../../shell/i18n';
import type { UiLanguage } from '../../../shell/translations';
import {
  asChoice,
  audioInputs,
  levelTestMs,
  levelWindow,
  namesHidden,
  testLevel,
  useMicrophonePorts,
  type AudioInput,
} from './microphone';

interface RunningTest {
  stream: MediaStream;
  context: AudioContext;
  timer: ReturnType<typeof setTimeout>;
  frame: number | null;
}

export function MicrophonePicker({ lang }: { lang: UiLanguage }) {
  const ports = useMicrophonePorts();
  const label = (en: string, de: string) => chooseText(lang, en, de);
  const [inputs, setInputs] = useState<AudioInput[]>([]);
  const [selected, setSelected] = useState('');
  const [level, setLevel] = useState<number | null>(null);
  const test = useRef<RunningTest | null>(null);
  // Counts test starts and stops, so a microphone that opens after its test was stopped is closed at once.
  const generation = useRef(0);
  const mounted = useRef(true);

  const enumerate = useCallback(async () => {
    try {
      const media = ports.media();
      if (!media) return;
      const devices = await media.enumerateDevices();
      if (mounted.current) setInputs(audioInputs(devices));
    } catch {
      // The list keeps its last content.
    }
  }, [ports]);

  const stopTest = useCallback(() => {
    generation.current++;
    const running = test.current;
    test.current = null;
    if (running) {
      clearTimeout(running.timer);
      if (running.frame !== null) ports.cancelFrame(running.frame);
      running.stream.getTracks().forEach((track) => track.stop());
      running.context.close().catch(() => undefined);
    }
    if (mounted.current) setLevel(null);
  }, [ports]);

  useEffect(() => {
    mounted.current = true;
    readSetting(ports.store, 'microphone').then(
      (stored) => {
        if (mounted.current) setSelected(asChoice(stored)?.deviceId ?? '');
      },
      (error: unknown) => console.warn('The chosen microphone could not be read:', error),
    );
    void enumerate();
    const media = ports.media();
    const onChange = () => void enumerate();
    media?.addEventListener?.('devicechange', onChange);
    return () => {
      media?.removeEventListener?.('devicechange', onChange);
      stopTest();
      mounted.current = false;
    };
  }, [ports, enumerate, stopTest]);

  const choose = async (deviceId: string) => {
    setSelected(deviceId);
    if (deviceId !== '') {
      const name = inputs.find((d) => d.deviceId === deviceId)?.label ?? '';
      await writeSetting(ports.store, 'microphone', { deviceId, label: name });
      return;
    }
    await deleteSetting(ports.store, 'microphone');
    await ports.store.save();
  };

  const showNames = async () => {
    const media = ports.media();
    if (!media) throw new Error('This page has no access to media devices');
    const stream = await media.getUserMedia({ audio: true });
    stream.getTracks().forEach((track) => track.stop());
    await enumerate();
  };

  const startTest = async () => {
    stopTest();
    const mine = generation.current;
    let stream: MediaStream;
    try {
      const media = ports.media();
      if (!media) return;
      stream = await media.getUserMedia({ audio: selected === '' ? true : { deviceId: { exact: selected } } });
    } catch {
      // The microphone could not be opened: the test ends silently and stays on offer.
      return;
    }
    if (mine !== generation.current || !mounted.current) {
      stream.getTracks().forEach((track) => track.stop());
      return;
    }
    let context: AudioContext;
    try {
      context = ports.createAudioContext();
    } catch {
      stream.getTracks().forEach((track) => track.stop());
      return;
    }
    const analyser = context.createAnalyser();
    analyser.fftSize = levelWindow;
    context.createMediaStreamSource(stream).connect(analyser);
    const samples = new Uint8Array(levelWindow);
    const running: RunningTest = { stream, context, timer: setTimeout(stopTest, levelTestMs), frame: null };
    test.current = running;
    const step = () => {
      if (test.current !== running) return;
      analyser.getByteTimeDomainData(samples);
      setLevel(testLevel(samples));
      running.frame = ports.requestFrame(step);
    };
    setLevel(0);
    running.frame = ports.requestFrame(step);
    // Access was granted: the names show now.
    void enumerate();
  };

  const running = level !== null;
  const known = selected === '' || inputs.some((d) => d.deviceId === selected);
  const percent = Math.round((level ?? 0) * 100);

  return (
    <section translate="no" data-block="microphone" className="rounded-lg border border-slate-800 bg-slate-900/60 p-4">
      <div className="flex items-start justify-between gap-3">
        <h3 className="font-medium text-slate-100">{label('Microphone', 'Mikrofon')}</h3>
        <HelpHint topic="microphone" align="right" />
      </div>
      <p className="mt-0.5 text-xs text-slate-400">
        {label(
          'If the chosen microphone is unplugged, the system default is used.',
          'Ist das gewählte Mikrofon abgesteckt, wird das Standardmikrofon des Systems genutzt.',
        )}
      </p>
      <div className="mt-3 flex items-center gap-2">
        <select
          aria-label={label('Microphone', 'Mikrofon')}
          value={selected}
          onChange={(event) => void choose(event.target.value)}
          className="min-w-0 flex-1 rounded-md border border-slate-700 bg-slate-800 px-3 py-1.5 text-sm text-slate-100 focus:border-cyan-500 focus:outline-none"
        >
          <option value="">{label('System default', 'Systemstandard')}</option>
          {inputs.map((device, index) => (
            <option key={device.deviceId} value={device.deviceId}>
              {device.label !== '' ? device.label : `${label('Microphone', 'Mikrofon')} ${index + 1}`}
            </option>
          ))}
          {!known && <option value={selected}>{label('Chosen microphone (not connected)', 'Gewähltes Mikrofon (nicht verbunden)')}</option>}
        </select>
        <button
          type="button"
          data-action="level-test"
          onClick={() => (running ? stopTest() : void startTest())}
          className={`rounded-md px-3 py-1.5 text-sm font-medium ${
            running ? 'bg-rose-500/20 text-rose-200 hover:bg-rose-500/30' : 'bg-slate-800 text-slate-200 hover:bg-slate-700'
          }`}
        >
          {running ? label('Stop', 'Stopp') : label('Test', 'Testen')}
        </button>
      </div>
      {namesHidden(inputs) && (
        <button
          type="button"
          data-action="show-names"
          onClick={() => void showNames()}
          className="mt-2 text-xs text-cyan-300 underline-offset-2 hover:underline"
        >
          {label('Show microphone names', 'Mikrofonnamen anzeigen')}
        </button>
      )}
      {running && (
        <div
          role="progressbar"
          aria-label={label('Input level', 'Eingangspegel')}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent}
          className="mt-3 h-2 overflow-hidden rounded-full bg-slate-800"
        >
          <div className="h-full rounded-full bg-gradient-to-r from-cyan-500 to-emerald-400" style={{ width: `${percent}%` }} />
        </div>
      )}
    </section>
  );
}
