// Ids of dictionary entries and snippets: the creation time in milliseconds as decimal text.
// Two entries made in the same millisecond would share it, and removing one would remove both,
// so a taken number moves on to the next free one.
export function newEntryId(list: ReadonlyArray<{ id: string }>, now: number = Date.now()): string {
  const taken = new Set(list.map((entry) => entry.id));
  let id = Math.floor(now);
  while (taken.has(String(id))) id++;
  return String(id);
}
