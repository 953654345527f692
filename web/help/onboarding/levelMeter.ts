// The microphone test's reading of one display frame: the level shown in the bar, and whether the
// microphone has been heard (the ninth frame with speech, frames need not be consecutive).
export const heardRms = 0.05;
export const heardAfterFrames = 8;

export interface LevelReading {
  level: number;
  heard: boolean;
}

/** A meter over time-domain byte samples (128 = silence); it counts loud frames across calls. */
export function createLevelMeter(): (samples: Uint8Array) => LevelReading {
  let loudFrames = 0;
  return (samples) => {
    let sum = 0;
    for (const sample of samples) {
      const v = (sample - 128) / 128;
      sum += v * v;
    }
    const rms = samples.length === 0 ? 0 : Math.sqrt(sum / samples.length);
    if (rms > heardRms) loudFrames += 1;
    return { level: Math.min(1, rms * 6), heard: loudFrames > heardAfterFrames };
  };
}
