// The "?" hint beside a setting; until the help topics exist it renders nothing.
export interface HelpHintProps {
  topic: string;
  align?: 'left' | 'right';
}

export function HelpHint(_props: HelpHintProps) {
  return null;
}
