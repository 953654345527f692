// The onboarding's state: the step, the Groq key check, the microphone test and the practice
// dictations watched through the overlay's broadcasts.
import { useCallback, useEffect, useRef, useState } from 'react';
import { writeSetting } from '../../shell/store';
import { createLevelMeter } from './levelMeter';
import type { OnboardingPorts } from './ports';

export const stepCount = 5;

export type KeyCheck = 'idle' | 'checking' | 'ok' | 'error';
export type MicTest = 'idle' | 'listening' | 'heard' | 'error';

export function useOnboarding(ports: OnboardingPorts, onFinish: (verifiedKey: string | null) => void) {
  const [step, setStepState] = useState(0);
  const [storedKey, setStoredKey] = useState('');
  const [keyField, setKeyFieldState] = useState('');
  const [keyCheck, setKeyCheck] = useState<KeyCheck>('idle');
  const [verifiedKey, setVerifiedKey] = useState<string | null>(null);
  const [micTest, setMicTest] = useState<MicTest>('idle');
  const [level, setLevel] = useState(0);
  const [holdPractised, setHoldPractised] = useState(false);
  const [tapPractised, setTapPractised] = useState(false);
  const [handsFree, setHandsFree] = useState(false);
  const handsFreeSeen = useRef(false);
  const stopTest = useRef<(() => void) | null>(null);
  // Every start and stop of the microphone test counts up, so a microphone that opens after the
  // test was stopped (step left, onboarding finished) is closed at once instead of running on.
  const testGeneration = useRef(0);
  const finishing = useRef(false);

  useEffect(() => {
    let active = true;
    void ports.readApiKey('groq').then((key) => {
      if (!active || key === '') return;
      setStoredKey(key);
      setKeyCheck('ok');
    });
    return () => {
      active = false;
    };
  }, [ports]);

  const stopMicTest = useCallback(() => {
    testGeneration.current += 1;
    stopTest.current?.();
  }, []);

  const startMicTest = useCallback(async () => {
    stopMicTest();
    const generation = testGeneration.current;
    let source;
    try {
      source = await ports.openMicrophone();
    } catch {
      if (generation === testGeneration.current) setMicTest('error');
      return;
    }
    if (generation !== testGeneration.current) {
      source.close();
      return;
    }
    const samples = new Uint8Array(256);
    const meter = createLevelMeter();
    let frame = 0;
    const tick = () => {
      source.read(samples);
      const reading = meter(samples);
      setLevel(reading.level);
      if (reading.heard) setMicTest('heard');
      frame = ports.requestFrame(tick);
    };
    frame = ports.requestFrame(tick);
    stopTest.current = () => {
      ports.cancelFrame(frame);
      source.close();
      stopTest.current = null;
      setLevel(0);
    };
    setMicTest((state) => (state === 'heard' ? state : 'listening'));
  }, [ports, stopMicTest]);

  useEffect(() => () => stopMicTest(), [stopMicTest]);

  const goTo = useCallback(
    (next: number) => {
      if (step === 2) {
        stopMicTest();
        // Nothing listens once the step is left: offer the test again.
        setMicTest((state) => (state === 'listening' ? 'idle' : state));
      }
      setStepState(next);
    },
    [step, stopMicTest],
  );

  // The practice step watches the overlay's dictations while it is shown.
  useEffect(() => {
    if (step !== 3) return undefined;
    let active = true;
    const stops: Array<() => void> = [];
    const keep = (stop: () => void) => (active ? stops.push(stop) : stop());
    void ports
      .listen('recording-state', (event) => {
        if (event.payload?.state !== 'handsfree') return;
        handsFreeSeen.current = true;
        setHandsFree(true);
      })
      .then(keep);
    void ports
      .listen('dictation-finished', () => {
        if (handsFreeSeen.current) setTapPractised(true);
        else setHoldPractised(true);
        handsFreeSeen.current = false;
        setHandsFree(false);
      })
      .then(keep);
    return () => {
      active = false;
      stops.forEach((stop) => stop());
    };
  }, [step, ports]);

  const setKeyField = useCallback((text: string) => {
    setKeyFieldState(text);
    setKeyCheck((state) => (state === 'error' ? 'idle' : state));
  }, []);

  /** Checks the typed key against Groq's model list; only a key that works is stored. */
  const verifyKey = useCallback(async () => {
    const key = keyField.trim();
    if (key === '' || keyCheck === 'checking') return;
    setKeyCheck('checking');
    try {
      await ports.checkGroqKey(key);
      await ports.saveApiKey('groq', key);
    } catch {
      setKeyCheck('error');
      return;
    }
    setVerifiedKey(key);
    setStoredKey(key);
    setKeyCheck('ok');
  }, [keyField, keyCheck, ports]);

  const finish = useCallback(async () => {
    if (finishing.current) return;
    finishing.current = true;
    stopMicTest();
    try {
      await writeSetting(ports.store, 'has-completed-onboarding', true);
    } finally {
      finishing.current = false;
    }
    onFinish(verifiedKey);
  }, [ports, onFinish, verifiedKey, stopMicTest]);

  const connected = keyCheck === 'ok' || storedKey !== '';
  return {
    step,
    goTo,
    storedKey,
    keyField,
    setKeyField,
    keyCheck,
    verifiedKey,
    verifyKey,
    micTest,
    level,
    startMicTest,
    holdPractised,
    tapPractised,
    handsFree,
    connected,
    mayGoOn: step !== 1 || connected,
    finish,
  };
}
