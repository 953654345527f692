import { describe, expect, test } from 'vitest';
import { deepFreeze } from './testSupport';
import {
  appDisplayName,
  browserExes,
  builtInApps,
  classifyApp,
  isBuiltInAppKey,
  linuxAppAliases,
  mergeAppAssignments,
  normalizeInsertTarget,
  rememberRecentApp,
  type AppAssignment,
  type AppClassification,
  type AppWindow,
  type RecentApp,
} from './apps';

describe('builtInApps', () => {
  test('86 rows in group order: executables first, then site words', () => {
    expect(builtInApps).toHaveLength(86);
    const groups: string[] = [];
    for (const row of builtInApps) {
      const label = `${row.key.split(':')[0]}/${row.category}`;
      if (groups[groups.length - 1] !== label) groups.push(label);
    }
    expect(groups).toEqual([
      'exe/email',
      'exe/chat',
      'exe/code',
      'exe/document',
      'site/ai',
      'site/email',
      'site/chat',
      'site/code',
      'site/document',
    ]);
    expect(builtInApps[0]).toEqual({ key: 'exe:outlook.exe', name: 'Outlook', category: 'email' });
    expect(builtInApps[85]).toEqual({ key: 'site:overleaf', name: 'Overleaf', category: 'document' });
    expect(new Set(builtInApps.map((r) => r.key)).size).toBe(86);
    expect(builtInApps.every((r) => r.key === r.key.toLowerCase())).toBe(true);
  });

  test('every alias leads to a browser or a row of the table', () => {
    for (const target of Object.values(linuxAppAliases)) {
      expect(browserExes.includes(target) || isBuiltInAppKey(`exe:${target}`)).toBe(true);
    }
  });
});

describe('classifyApp: a row of each group of the built-in table, as Linux windows report it', () => {
  test.each<[string, AppWindow, AppClassification]>([
    ['executable, email', { exe: 'OUTLOOK.EXE', title: 'Inbox' }, { category: 'email', name: 'Outlook', key: 'exe:outlook.exe' }],
    ['executable, email, Linux name', { exe: 'thunderbird-bin', title: 'Inbox' }, { category: 'email', name: 'Thunderbird', key: 'exe:thunderbird.exe' }],
    ['executable, chat, Linux name', { exe: 'telegram-desktop', title: 'Saved' }, { category: 'chat', name: 'Telegram', key: 'exe:telegram.exe' }],
    ['executable, code, Linux name', { exe: 'idea', title: 'Main.kt' }, { category: 'code', name: 'IntelliJ', key: 'exe:idea64.exe' }],
    ['executable, code, Windows name', { exe: 'cmd.exe', title: 'C:\\' }, { category: 'code', name: 'Eingabeaufforderung', key: 'exe:cmd.exe' }],
    ['executable, document, Linux name', { exe: 'obsidian', title: 'Vault' }, { category: 'document', name: 'Obsidian', key: 'exe:obsidian.exe' }],
    ['executable, document, LibreOffice launcher', { exe: 'soffice', title: 'Letter' }, { category: 'document', name: 'LibreOffice', key: 'exe:soffice.bin' }],
    ['site, ai, two words', { exe: 'chromium', title: 'Le Chat - Mistral AI' }, { category: 'ai', name: 'Le Chat', key: 'site:le chat' }],
    ['site, email', { exe: 'brave-browser', title: 'GMX Freemail' }, { category: 'email', name: 'GMX', key: 'site:gmx' }],
    ['site, chat', { exe: 'vivaldi-bin', title: 'Messenger | Facebook' }, { category: 'chat', name: 'Messenger', key: 'site:messenger' }],
    ['site, code', { exe: 'microsoft-edge', title: 'python - Stack Overflow' }, { category: 'code', name: 'Stack Overflow', key: 'site:stack overflow' }],
    ['site, document', { exe: 'google-chrome-stable', title: 'Thesis - Overleaf' }, { category: 'document', name: 'Overleaf', key: 'site:overleaf' }],
    ['site word in a program that is no browser', { exe: 'obsidian', title: 'Notes on GitHub' }, { category: 'document', name: 'Obsidian', key: 'exe:obsidian.exe' }],
  ])('%s', (_name, window, expected) => {
    expect(classifyApp(window, [])).toEqual(expected);
  });
});

describe('classifyApp', () => {
  test.each<[string, AppWindow | null, AppAssignment[], AppClassification]>([
    ['no window', null, [], { category: 'other', name: '' }],
    ['empty exe', { exe: '', title: 'Gmail' }, [], { category: 'other', name: '' }],
    ['first site row wins, not the first word', { exe: 'chrome.exe', title: 'Inbox (3) - Gmail' }, [], { category: 'email', name: 'Gmail', key: 'site:gmail' }],
    ['whole words only', { exe: 'chrome.exe', title: 'Gmailer tools' }, [], { category: 'other', name: 'Chrome', key: 'exe:chrome.exe' }],
    ['Gmail as a whole word', { exe: 'chrome.exe', title: 'Mail (3) - Gmail' }, [], { category: 'email', name: 'Gmail', key: 'site:gmail' }],
    ['upper-case exe is a browser', { exe: 'MSEDGE.EXE', title: 'ChatGPT' }, [], { category: 'ai', name: 'ChatGPT', key: 'site:chatgpt' }],
    ['ai site before chat site', { exe: 'firefox.exe', title: 'Slack summary - Claude' }, [], { category: 'ai', name: 'Claude', key: 'site:claude' }],
    ['user row first', { exe: 'firefox.exe', title: 'Slack summary - Claude' }, [{ key: 'site:summary', name: 'Sum', category: 'document' }], { category: 'document', name: 'Sum', key: 'site:summary' }],
    ['dotted site word literal', { exe: 'chrome.exe', title: 'WEB.DE - Postfach' }, [], { category: 'email', name: 'WEB.DE', key: 'site:web.de' }],
    ['dot is not a wildcard', { exe: 'chrome.exe', title: 'webxde' }, [], { category: 'other', name: 'Chrome', key: 'exe:chrome.exe' }],
    ['site word with a blank', { exe: 'chrome.exe', title: 'Proton Mail — Mails' }, [], { category: 'email', name: 'Proton Mail', key: 'site:proton mail' }],
    ['word boundary is Unicode-aware', { exe: 'chrome.exe', title: 'Wordé - notes' }, [], { category: 'other', name: 'Chrome', key: 'exe:chrome.exe' }],
    ['site words only in browsers', { exe: 'code.exe', title: 'gmail.ts - Visual Studio Code' }, [], { category: 'code', name: 'VS Code', key: 'exe:code.exe' }],
    ['user assignment overrides built-in exe row', { exe: 'Code.exe', title: '' }, [{ key: 'exe:code.exe', name: 'My Code', category: 'document' }], { category: 'document', name: 'My Code', key: 'exe:code.exe' }],
    ['user assignment to a custom style', { exe: 'foo.exe', title: '' }, [{ key: 'exe:foo.exe', name: 'Foo', category: 'custom-1' }], { category: 'custom-1', name: 'Foo', key: 'exe:foo.exe' }],
    ['unknown exe', { exe: 'MyEditor.exe', title: 'x' }, [], { category: 'other', name: 'Myeditor', key: 'exe:myeditor.exe' }],
    ['user site word with metacharacters', { exe: 'chrome.exe', title: 'c++ reference' }, [{ key: 'site:c++', name: 'C++', category: 'code' }], { category: 'code', name: 'C++', key: 'site:c++' }],
    ['malformed user rows are skipped', { exe: 'slack.exe', title: '' }, [null, { key: 5 }] as unknown as AppAssignment[], { category: 'chat', name: 'Slack', key: 'exe:slack.exe' }],
    // Linux names of the same applications
    ['Chromium with Gmail', { exe: 'chromium', title: 'Inbox - Gmail' }, [], { category: 'email', name: 'Gmail', key: 'site:gmail' }],
    ['Chromium with a later site row', { exe: 'chromium-browser', title: 'Posteingang (2)' }, [], { category: 'email', name: 'Posteingang', key: 'site:posteingang' }],
    ['firefox-esr is a browser', { exe: 'firefox-esr', title: 'GitHub - project' }, [], { category: 'code', name: 'GitHub', key: 'site:github' }],
    ['google-chrome is a browser', { exe: 'google-chrome', title: 'Claude' }, [], { category: 'ai', name: 'Claude', key: 'site:claude' }],
    ['Linux browser without a site keeps its own name', { exe: 'chromium', title: 'News' }, [], { category: 'other', name: 'Chromium', key: 'exe:chromium' }],
    ['code', { exe: 'code', title: 'main.ts' }, [], { category: 'code', name: 'VS Code', key: 'exe:code.exe' }],
    ['thunderbird', { exe: 'thunderbird', title: 'Inbox' }, [], { category: 'email', name: 'Thunderbird', key: 'exe:thunderbird.exe' }],
    ['slack', { exe: 'slack', title: 'general' }, [], { category: 'chat', name: 'Slack', key: 'exe:slack.exe' }],
    ['LibreOffice keeps its Linux name', { exe: 'soffice.bin', title: 'Untitled 1' }, [], { category: 'document', name: 'LibreOffice', key: 'exe:soffice.bin' }],
    ['user row for the Linux name beats the alias', { exe: 'code', title: '' }, [{ key: 'exe:code', name: 'Code', category: 'document' }], { category: 'document', name: 'Code', key: 'exe:code' }],
    ['user row for the Windows name applies through the alias', { exe: 'code', title: '' }, [{ key: 'exe:code.exe', name: 'VSC', category: 'chat' }], { category: 'chat', name: 'VSC', key: 'exe:code.exe' }],
    ['unknown Linux exe', { exe: 'gedit', title: 'notes' }, [], { category: 'other', name: 'Gedit', key: 'exe:gedit' }],
    ['inherited property names are no aliases', { exe: 'constructor', title: '' }, [], { category: 'other', name: 'Constructor', key: 'exe:constructor' }],
  ])('%s', (_name, window, userRows, expected) => {
    expect(classifyApp(deepFreeze(window), deepFreeze(userRows))).toEqual(expected);
  });

  test('a user row for the Gmail site word applies in a browser', () => {
    expect(classifyApp({ exe: 'chromium', title: 'Gmail' }, [{ key: 'site:gmail', name: 'Work mail', category: 'chat' }])).toEqual({
      category: 'chat',
      name: 'Work mail',
      key: 'site:gmail',
    });
  });
});

describe('mergeAppAssignments', () => {
  test('user rows first, built-in rows replaced in place by the last user row', () => {
    const user = deepFreeze<AppAssignment[]>([
      { key: 'exe:foo.exe', name: 'Foo', category: 'chat' },
      { key: 'exe:code.exe', name: 'First', category: 'document' },
      { key: 'exe:code.exe', name: 'Last', category: 'email' },
    ]);
    const merged = mergeAppAssignments(user);
    expect(merged).toHaveLength(87);
    expect(merged[0]).toEqual(user[0]);
    const position = builtInApps.findIndex((r) => r.key === 'exe:code.exe');
    expect(merged[1 + position]).toEqual({ key: 'exe:code.exe', name: 'Last', category: 'email' });
    expect(merged.filter((r) => r.key === 'exe:code.exe')).toHaveLength(1);
  });
});

describe('appDisplayName', () => {
  test.each<[string, string]>([
    ['myeditor.exe', 'Myeditor'],
    ['WINWORD.EXE', 'Word'],
    ['MyTool', 'Mytool'],
    ['soffice.bin', 'LibreOffice'],
    ['', ''],
  ])('%j -> %j', (exe, expected) => {
    expect(appDisplayName(exe)).toBe(expected);
  });
});

describe('rememberRecentApp', () => {
  const twelve: RecentApp[] = deepFreeze(Array.from({ length: 12 }, (_, i) => ({ exe: `app${i}.exe`, name: `App${i}` })));
  test.each<[string, RecentApp[], string, string[]]>([
    ['new exe drops the oldest', twelve, 'new.exe', ['new.exe', ...twelve.slice(0, 11).map((a) => a.exe)]],
    ['known exe moves to the front', twelve, 'app5.exe', ['app5.exe', ...twelve.filter((a) => a.exe !== 'app5.exe').map((a) => a.exe)]],
    ['empty exe leaves the list', twelve, '', twelve.map((a) => a.exe)],
    ['empty list', [], 'x.exe', ['x.exe']],
  ])('%s', (_name, list, exe, expected) => {
    expect(rememberRecentApp(list, exe, 'Name').map((a) => a.exe)).toEqual(expected);
  });

  test('custom maximum', () => {
    expect(rememberRecentApp(twelve, 'n.exe', 'N', 2)).toEqual([{ exe: 'n.exe', name: 'N' }, twelve[0]]);
  });
});

describe('normalizeInsertTarget', () => {
  test.each<[unknown, string]>([
    ['START', 'start'],
    ['', 'start'],
    [undefined, 'start'],
    ['FRONT', 'start'],
    ['start', 'start'],
    ['front', 'front'],
  ])('%j -> %s', (value, expected) => {
    expect(normalizeInsertTarget(value)).toBe(expected);
  });
});
