// One row of the release notes: a version with its date, a title and bullet points in English and German.
export interface ReleaseNote {
  version: string;
  date: string;
  title: { en: string; de: string };
  en: string[];
  de: string[];
}
