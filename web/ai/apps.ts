// Which writing style an application gets: the built-in table of known
// applications and web sites, the user's assignments over it, and the
// classification of the window in front.
import { escapeRegExp } from './keywords';
import type { StyleCategory } from './styles';

export interface AppAssignment {
  /** "exe:" + lower-case executable name, or "site:" + lower-case word of a tab title. */
  key: string;
  name: string;
  /** A style id: a category or a custom style's id. */
  category: string;
}

export interface AppClassification {
  category: string;
  name: string;
  key?: string;
}

export interface RecentApp {
  exe: string;
  name: string;
}

/** The part of the window information that the classification reads. */
export interface AppWindow {
  exe: string;
  title: string;
}

export type InsertTarget = 'start' | 'front';

export const recentAppsMax = 12;

export const browserExes: readonly string[] = Object.freeze([
  'chrome.exe',
  'msedge.exe',
  'firefox.exe',
  'brave.exe',
  'opera.exe',
  'vivaldi.exe',
  'arc.exe',
  'librewolf.exe',
  'zen.exe',
]);

function group(category: StyleCategory, prefix: 'exe:' | 'site:', rows: ReadonlyArray<[string, string]>): AppAssignment[] {
  return rows.map(([word, name]) => ({ key: prefix + word, name, category }));
}

export const builtInApps: readonly AppAssignment[] = Object.freeze(
  [
    ...group('email', 'exe:', [
      ['outlook.exe', 'Outlook'],
      ['olk.exe', 'Outlook'],
      ['hxoutlook.exe', 'Mail'],
      ['thunderbird.exe', 'Thunderbird'],
      ['mailbird.exe', 'Mailbird'],
      ['mailclient.exe', 'eM Client'],
    ]),
    ...group('chat', 'exe:', [
      ['slack.exe', 'Slack'],
      ['teams.exe', 'Teams'],
      ['ms-teams.exe', 'Teams'],
      ['discord.exe', 'Discord'],
      ['whatsapp.exe', 'WhatsApp'],
      ['whatsapp.root.exe', 'WhatsApp'],
      ['telegram.exe', 'Telegram'],
      ['signal.exe', 'Signal'],
      ['element.exe', 'Element'],
      ['skype.exe', 'Skype'],
      ['zoom.exe', 'Zoom'],
      ['threema.exe', 'Threema'],
    ]),
    ...group('code', 'exe:', [
      ['code.exe', 'VS Code'],
      ['code - insiders.exe', 'VS Code'],
      ['cursor.exe', 'Cursor'],
      ['windsurf.exe', 'Windsurf'],
      ['zed.exe', 'Zed'],
      ['idea64.exe', 'IntelliJ'],
      ['pycharm64.exe', 'PyCharm'],
      ['webstorm64.exe', 'WebStorm'],
      ['rider64.exe', 'Rider'],
      ['clion64.exe', 'CLion'],
      ['goland64.exe', 'GoLand'],
      ['devenv.exe', 'Visual Studio'],
      ['sublime_text.exe', 'Sublime Text'],
      ['notepad++.exe', 'Notepad++'],
      ['windowsterminal.exe', 'Terminal'],
      ['wt.exe', 'Terminal'],
      ['powershell.exe', 'PowerShell'],
      ['pwsh.exe', 'PowerShell'],
      ['cmd.exe', 'Eingabeaufforderung'],
      ['alacritty.exe', 'Alacritty'],
      ['wezterm-gui.exe', 'WezTerm'],
      ['githubdesktop.exe', 'GitHub Desktop'],
    ]),
    ...group('document', 'exe:', [
      ['winword.exe', 'Word'],
      ['soffice.bin', 'LibreOffice'],
      ['swriter.exe', 'LibreOffice Writer'],
      ['notion.exe', 'Notion'],
      ['obsidian.exe', 'Obsidian'],
      ['onenote.exe', 'OneNote'],
      ['evernote.exe', 'Evernote'],
      ['wordpad.exe', 'WordPad'],
      ['notepad.exe', 'Editor'],
      ['scrivener.exe', 'Scrivener'],
      ['typora.exe', 'Typora'],
      ['logseq.exe', 'Logseq'],
    ]),
    ...group('ai', 'site:', [
      ['chatgpt', 'ChatGPT'],
      ['claude', 'Claude'],
      ['gemini', 'Gemini'],
      ['copilot', 'Copilot'],
      ['perplexity', 'Perplexity'],
      ['le chat', 'Le Chat'],
      ['mistral', 'Mistral'],
    ]),
    ...group('email', 'site:', [
      ['gmail', 'Gmail'],
      ['outlook', 'Outlook'],
      ['posteingang', 'Posteingang'],
      ['inbox', 'Inbox'],
      ['proton mail', 'Proton Mail'],
      ['web.de', 'WEB.DE'],
      ['gmx', 'GMX'],
      ['yahoo mail', 'Yahoo Mail'],
    ]),
    ...group('chat', 'site:', [
      ['whatsapp', 'WhatsApp'],
      ['slack', 'Slack'],
      ['teams', 'Teams'],
      ['discord', 'Discord'],
      ['telegram', 'Telegram'],
      ['messenger', 'Messenger'],
      ['signal', 'Signal'],
    ]),
    ...group('code', 'site:', [
      ['github', 'GitHub'],
      ['gitlab', 'GitLab'],
      ['bitbucket', 'Bitbucket'],
      ['stack overflow', 'Stack Overflow'],
      ['codepen', 'CodePen'],
      ['replit', 'Replit'],
    ]),
    ...group('document', 'site:', [
      ['google docs', 'Google Docs'],
      ['docs.google.com', 'Google Docs'],
      ['notion', 'Notion'],
      ['confluence', 'Confluence'],
      ['word', 'Word'],
      ['overleaf', 'Overleaf'],
    ]),
  ].map((row) => Object.freeze(row)),
);

/**
 * Linux names of the applications and browsers of the table above. On Linux
 * the window in front reports the file name of the process image
 * (/proc/<pid>/exe), which is not the Windows executable name the table and
 * the browser list are keyed by. Only the classification uses this table: the
 * recent-apps list, display names and the user's own assignments keep the
 * name the system reports.
 */
export const linuxAppAliases: Readonly<Record<string, string>> = Object.freeze({
  // browsers
  chromium: 'chrome.exe',
  'chromium-browser': 'chrome.exe',
  chrome: 'chrome.exe',
  'google-chrome': 'chrome.exe',
  'google-chrome-stable': 'chrome.exe',
  'google-chrome-beta': 'chrome.exe',
  msedge: 'msedge.exe',
  'microsoft-edge': 'msedge.exe',
  'microsoft-edge-stable': 'msedge.exe',
  firefox: 'firefox.exe',
  'firefox-bin': 'firefox.exe',
  'firefox-esr': 'firefox.exe',
  brave: 'brave.exe',
  'brave-browser': 'brave.exe',
  opera: 'opera.exe',
  vivaldi: 'vivaldi.exe',
  'vivaldi-bin': 'vivaldi.exe',
  librewolf: 'librewolf.exe',
  zen: 'zen.exe',
  'zen-bin': 'zen.exe',
  // email
  thunderbird: 'thunderbird.exe',
  'thunderbird-bin': 'thunderbird.exe',
  // chat
  slack: 'slack.exe',
  'teams-for-linux': 'teams.exe',
  discord: 'discord.exe',
  telegram: 'telegram.exe',
  'telegram-desktop': 'telegram.exe',
  'signal-desktop': 'signal.exe',
  element: 'element.exe',
  'element-desktop': 'element.exe',
  skypeforlinux: 'skype.exe',
  zoom: 'zoom.exe',
  // code
  code: 'code.exe',
  'code-insiders': 'code - insiders.exe',
  cursor: 'cursor.exe',
  windsurf: 'windsurf.exe',
  zed: 'zed.exe',
  'zed-editor': 'zed.exe',
  idea: 'idea64.exe',
  pycharm: 'pycharm64.exe',
  webstorm: 'webstorm64.exe',
  rider: 'rider64.exe',
  clion: 'clion64.exe',
  goland: 'goland64.exe',
  sublime_text: 'sublime_text.exe',
  pwsh: 'pwsh.exe',
  alacritty: 'alacritty.exe',
  'wezterm-gui': 'wezterm-gui.exe',
  'github-desktop': 'githubdesktop.exe',
  // documents
  soffice: 'soffice.bin',
  notion: 'notion.exe',
  'notion-app': 'notion.exe',
  obsidian: 'obsidian.exe',
  evernote: 'evernote.exe',
  typora: 'typora.exe',
  logseq: 'logseq.exe',
});

function aliasOf(exe: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(linuxAppAliases, exe) ? linuxAppAliases[exe] : undefined;
}

const builtInKeys: ReadonlySet<string> = new Set(builtInApps.map((row) => row.key));

export function isBuiltInAppKey(key: string): boolean {
  return builtInKeys.has(key);
}

/**
 * The built-in row that a user's key stands for: the row with that key, or, for an executable
 * under its Linux name (exe:thunderbird), the row of its Windows name (exe:thunderbird.exe).
 */
export function builtInAppFor(key: string): AppAssignment | undefined {
  const exact = builtInApps.find((row) => row.key === key);
  if (exact !== undefined || !key.startsWith('exe:')) return exact;
  const alias = aliasOf(key.slice('exe:'.length));
  return alias === undefined ? undefined : builtInApps.find((row) => row.key === `exe:${alias}`);
}

// The user's list is read from the settings file as it is stored; a row
// without text fields cannot be matched and would break the classification.
function isAssignment(row: unknown): row is AppAssignment {
  const r = row as AppAssignment | null;
  return (
    typeof r === 'object' && r !== null && typeof r.key === 'string' && typeof r.name === 'string' && typeof r.category === 'string'
  );
}

export function mergeAppAssignments(userRows: readonly AppAssignment[]): AppAssignment[] {
  const rows = Array.isArray(userRows) ? userRows.filter(isAssignment) : [];
  const overrides = new Map<string, AppAssignment>();
  // The row stored last wins when a key is stored twice.
  for (const row of rows) if (builtInKeys.has(row.key)) overrides.set(row.key, row);
  return [
    ...rows.filter((row) => !builtInKeys.has(row.key)),
    ...builtInApps.map((row) => overrides.get(row.key) ?? row),
  ];
}

/** True when the word stands in the title as a whole word, compared without case. */
function titleHasWord(title: string, word: string): boolean {
  if (word === '') return false;
  return new RegExp(`(?<![\\p{L}\\p{N}])${escapeRegExp(word)}(?![\\p{L}\\p{N}])`, 'iu').test(title);
}

function classified(row: AppAssignment): AppClassification {
  return { category: row.category, name: row.name, key: row.key };
}

export function classifyApp(window: AppWindow | null | undefined, userRows: readonly AppAssignment[]): AppClassification {
  if (!window || !window.exe) return { category: 'other', name: '' };
  const exe = window.exe.toLowerCase();
  const alias = aliasOf(exe);
  const rows = mergeAppAssignments(userRows);

  if (browserExes.includes(exe) || (alias !== undefined && browserExes.includes(alias))) {
    const title = typeof window.title === 'string' ? window.title : '';
    const site = rows.find((row) => row.key.startsWith('site:') && titleHasWord(title, row.key.slice('site:'.length)));
    if (site) return classified(site);
  }

  // The name the system reports comes first, so a user's own assignment of
  // that name beats the built-in row its alias leads to.
  const byExe =
    rows.find((row) => row.key === `exe:${exe}`) ??
    (alias !== undefined ? rows.find((row) => row.key === `exe:${alias}`) : undefined);
  if (byExe) return classified(byExe);

  return { category: 'other', name: appDisplayName(exe), key: `exe:${exe}` };
}

export function appDisplayName(exe: string): string {
  const lower = exe.toLowerCase();
  const row = builtInApps.find((r) => r.key === `exe:${lower}`);
  if (row) return row.name;
  const base = lower.endsWith('.exe') ? lower.slice(0, -'.exe'.length) : lower;
  return base.charAt(0).toUpperCase() + base.slice(1);
}

export function rememberRecentApp(
  list: readonly RecentApp[],
  exe: string,
  name: string,
  max = recentAppsMax,
): RecentApp[] {
  if (!exe) return list.slice();
  return [{ exe, name }, ...list.filter((entry) => entry.exe !== exe)].slice(0, max);
}

export function normalizeInsertTarget(value: unknown): InsertTarget {
  return value === 'front' ? 'front' : 'start';
}
