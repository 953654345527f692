// One React state per value member, each with its setter "set" + Name.
import { useState, type Dispatch, type SetStateAction } from 'react';

export type Setters<V> = {
  [K in keyof V & string as `set${Capitalize<K>}`]: Dispatch<SetStateAction<V[K]>>;
};

export type Members<V> = V & Setters<V>;

export function setterName(key: string): string {
  return `set${key.charAt(0).toUpperCase()}${key.slice(1)}`;
}

/** The members of `initial`, as state: the keys are fixed, so the hooks run in the same order every render. */
export function useMembers<V extends object>(initial: () => V): Members<V> {
  const [first] = useState(initial);
  const members: Record<string, unknown> = {};
  for (const key of Object.keys(first)) {
    // eslint-disable-next-line react-hooks/rules-of-hooks
    const [value, setValue] = useState((first as Record<string, unknown>)[key]);
    members[key] = value;
    members[setterName(key)] = setValue;
  }
  return members as Members<V>;
}
