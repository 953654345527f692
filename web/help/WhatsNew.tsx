// The About page's list of every version's notes; not built yet.
export interface WhatsNewProps {
  lang: string;
  currentVersion: string;
}

export function WhatsNew(_props: WhatsNewProps) {
  return null;
}
