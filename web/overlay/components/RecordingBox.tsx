// The recording box: the level canvas and, beside it, the short texts about the dictation.
import type { ReactNode, Ref } from 'react';
import type { AppClassification } from '../../ai/apps';
import { styleName, type StyleSettings } from '../../ai/styles';
import { chooseText, translateUiText, type UiLanguage } from '../../shell/translations';
import { formatElapsed } from '../activation';
import { boxRows, isWarningDue, overlayColours as colours, recordingBoxStyle, type OverlayElements } from '../looks';
import { overlayCanvasHeight, overlayCanvasWidth } from '../visualizer';

export interface RecordingBoxProps {
  elements: OverlayElements;
  opacity: number;
  language: UiLanguage;
  status: string;
  progress: string;
  handsFree: boolean;
  elapsedMs: number;
  readAlongText: string;
  targetApp: AppClassification;
  styleSettings: StyleSettings;
  hotkeyLabel: string;
  boxRef?: Ref<HTMLDivElement>;
  canvasRef?: Ref<HTMLCanvasElement>;
}

function KeyCap({ children }: { children: ReactNode }) {
  return (
    <span
      className="rounded px-1 font-mono"
      style={{ border: `1px solid ${colours.keyCapBorder}`, background: colours.keyCapBackground, color: colours.keyCapText }}
    >
      {children}
    </span>
  );
}

function RecordingDot() {
  return (
    <span className="relative inline-flex h-2 w-2 shrink-0" aria-hidden="true" data-overlay="dot">
      <span
        className="absolute inline-flex h-full w-full animate-ping rounded-full opacity-75"
        style={{ background: colours.halo, boxShadow: colours.statusGlow }}
        data-overlay="halo"
      />
      <span
        className="relative inline-flex h-2 w-2 rounded-full"
        style={{ background: colours.dot, boxShadow: colours.statusGlow }}
      />
    </span>
  );
}

export function RecordingBox(props: RecordingBoxProps) {
  const { elements, language, handsFree, elapsedMs, readAlongText, targetApp } = props;
  const rows = boxRows({ elements, handsFree, readAlongText, targetName: targetApp.name, elapsedMs });
  const warning = isWarningDue(handsFree, elapsedMs);
  // The overlay's texts are held in English and shown through the translator's table.
  const overlayText = (text: string) => translateUiText(text, language);
  const statusText = overlayText(props.status) + (props.progress !== '' ? ` ${props.progress}` : '');

  return (
    <div ref={props.boxRef} style={recordingBoxStyle(elements.frame, handsFree, props.opacity)} data-overlay="box">
      <canvas
        ref={props.canvasRef}
        width={overlayCanvasWidth}
        height={overlayCanvasHeight}
        style={{ width: overlayCanvasWidth, height: overlayCanvasHeight, flexShrink: 0 }}
      />
      {rows.column && (
        <div className="flex min-w-0 flex-col gap-1">
          {rows.statusLine && (
            <div
              className="flex flex-row items-center gap-2 break-words text-xs font-light uppercase tracking-wide"
              style={{ color: colours.statusText, textShadow: colours.statusGlow }}
              data-overlay="status-line"
            >
              {rows.dotAndTimer && <RecordingDot />}
              {rows.statusText && <span data-overlay="status">{statusText}</span>}
              {rows.dotAndTimer && (
                <span
                  className="font-mono normal-case tabular-nums"
                  style={{ color: warning ? colours.amber : colours.elapsed }}
                  data-overlay="timer"
                >
                  {formatElapsed(elapsedMs)}
                </span>
              )}
            </div>
          )}
          {rows.hints && (
            <div className="text-[10px] leading-tight" style={{ color: colours.grey }} data-overlay="hints">
              <KeyCap>{props.hotkeyLabel}</KeyCap> {overlayText('to stop')} · <KeyCap>Esc</KeyCap> {overlayText('to discard')}
            </div>
          )}
          {rows.readAlong && (
            <div
              className="line-clamp-3 max-w-[160px] overflow-hidden text-[11px] font-light italic normal-case leading-snug"
              style={{ color: colours.lightGrey }}
              title={readAlongText}
              data-overlay="read-along"
            >
              „{readAlongText}“
            </div>
          )}
          {rows.target && (
            <div
              className="max-w-[210px] overflow-hidden text-ellipsis whitespace-nowrap text-[10px] leading-tight"
              style={{ color: colours.grey }}
              data-overlay="target"
            >
              → {targetApp.name} · {chooseText(language, 'Style', 'Stil')}:{' '}
              <span style={{ color: targetApp.category === 'other' ? colours.lightGrey : colours.lightCyan }}>
                {styleName(targetApp.category, props.styleSettings, language)}
              </span>
            </div>
          )}
          {rows.warning && (
            <div className="text-[10px] leading-tight" style={{ color: colours.amber }} data-overlay="warning">
              {overlayText('Auto-stop in under a minute')}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
