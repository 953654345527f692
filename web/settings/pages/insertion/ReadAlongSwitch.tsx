// The read-along switch, shown on the Insertion page and embedded by the Recording page; not built yet.
export function ReadAlongSwitch(_props: Record<string, unknown>) {
  return null;
}
