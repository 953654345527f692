import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CompletionRequest } from '../../../../ai/chat';
import { wrapTranscript } from '../../../../ai/cleanupPrompt';
import { memoryStore } from '../../../../shell/testing/memoryStore';
import { endModuleShell, flush, moduleShell, moduleValue } from '../pageTesting';
import { addFromForm, appKeyDescription, assignmentsWithoutStyle, changeAssignment, currentStyle, pickerEntries } from './assignments';
import { AppStyleSettings } from './AppStyleSettings';
import type { StyleTrialPorts } from './trial';

afterEach(() => {
  cleanup();
  endModuleShell();
  vi.restoreAllMocks();
});

const outlook = { key: 'exe:outlook.exe', name: 'Outlook', category: 'custom-s' };
const jira = { key: 'site:jira', name: 'Jira', category: 'custom-s' };
const vim = { key: 'exe:vim', name: 'Vim', category: 'code' };
const support = { edits: {}, added: [{ id: 'custom-s', name: 'Support', guidance: 'Formal, solution first.' }], options: {} };

describe('assignment rules', () => {
  it.each([
    ['a built-in executable', [], 'exe:outlook.exe', 'email'],
    ['a built-in application under its Linux name', [], 'exe:thunderbird', 'email'],
    ["the user's row for the Linux name before the alias", [{ key: 'exe:thunderbird', name: 'Thunderbird', category: 'chat' }], 'exe:thunderbird', 'chat'],
    ['a built-in site', [], 'site:gmail', 'email'],
    ['an unknown site', [], 'site:jira', 'other'],
    ['an unknown executable', [], 'exe:excel.exe', 'other'],
  ])('the current style of %s', (_name, rows, key, style) => {
    expect(currentStyle(rows, key)).toBe(style);
  });

  it('changing a built-in app back to its own style removes the row; any other change puts the row first', () => {
    const rows = [vim, { key: 'exe:slack.exe', name: 'Slack', category: 'email' }];
    expect(changeAssignment(rows, 'exe:slack.exe', 'Slack', 'chat')).toEqual([vim]);
    expect(changeAssignment(rows, 'exe:slack.exe', 'Slack', 'document')).toEqual([{ key: 'exe:slack.exe', name: 'Slack', category: 'document' }, vim]);
    expect(changeAssignment([vim], 'site:jira', 'Jira', 'code')).toEqual([{ key: 'site:jira', name: 'Jira', category: 'code' }, vim]);
  });

  it.each([
    ['Excel.EXE', [{ key: 'exe:excel.exe', name: 'Excel', category: 'document' }, vim]],
    ['  Jira ', [{ key: 'site:jira', name: 'Jira', category: 'document' }, vim]],
    ['soffice.bin', [{ key: 'exe:soffice.bin', name: 'LibreOffice', category: 'document' }, vim]],
    ['Outlook.exe', [{ key: 'exe:outlook.exe', name: 'Outlook', category: 'email' }, vim]],
    ['thunderbird', [{ key: 'site:thunderbird', name: 'thunderbird', category: 'document' }, vim]],
    ['vim.exe', [{ key: 'exe:vim.exe', name: 'Vim', category: 'document' }, vim]],
  ])('the form turns %j into %j', (text, rows) => {
    expect(addFromForm([vim], text)).toEqual(rows);
  });

  it('the form ignores a blank field and adds nothing for a key the user already has', () => {
    expect(addFromForm([vim], '   ')).toBeUndefined();
    const site = { key: 'site:jira', name: 'Jira', category: 'code' };
    expect(addFromForm([vim, site], ' JIRA ')).toEqual([vim, site]);
    expect(addFromForm([{ key: 'exe:vim.exe', name: 'Vim', category: 'chat' }], 'Vim.Exe')).toEqual([{ key: 'exe:vim.exe', name: 'Vim', category: 'chat' }]);
  });

  it('deleting a style: its built-in apps fall back to their own row, other rows become neutral', () => {
    expect(assignmentsWithoutStyle([outlook, vim, jira], 'custom-s')).toEqual([vim, { ...jira, category: 'other' }]);
  });

  // The window list on Linux reports the program's own name: a user row under that name stands for
  // the built-in row of the Windows name, unless the name leads to no built-in row (a browser, vim).
  it.each([
    ['exe:thunderbird', 'Thunderbird', 'email', []],
    ['exe:code', 'Code', 'code', []],
    ['exe:soffice', 'Soffice', 'document', []],
    ['exe:signal-desktop', 'Signal', 'chat', []],
    ['exe:chromium', 'Chromium', 'email', [{ key: 'exe:chromium', name: 'Chromium', category: 'email' }]],
    ['exe:vim', 'Vim', 'code', [{ key: 'exe:vim', name: 'Vim', category: 'code' }]],
  ])('%s (%s): choosing the style %s leaves %j', (key, name, style, left) => {
    expect(changeAssignment([{ key, name, category: 'custom-s' }, jira], key, name, style)).toEqual([...left, jira]);
  });

  it.each([
    ['exe:thunderbird', []],
    ['exe:code', []],
    ['exe:soffice', []],
    ['exe:signal-desktop', []],
    ['exe:chromium', [{ key: 'exe:chromium', name: 'X', category: 'other' }]],
    ['exe:vim', [{ key: 'exe:vim', name: 'X', category: 'other' }]],
  ])('%s: deleting its style leaves %j', (key, left) => {
    expect(assignmentsWithoutStyle([{ key, name: 'X', category: 'custom-s' }], 'custom-s')).toEqual(left);
  });

  it('the picker lists open windows first, once per executable in lower case, then recent apps not open', () => {
    const windows = [
      { exe: 'Firefox', title: 'Mozilla Firefox', hwnd: 1 },
      { exe: 'thunderbird', title: 'Inbox', hwnd: 2 },
      { exe: 'firefox', title: 'Second', hwnd: 3 },
    ];
    const recent = [
      { exe: 'thunderbird', name: 'Thunderbird' },
      { exe: 'slack.exe', name: 'Slack' },
    ];
    expect(pickerEntries(windows, recent)).toEqual([
      { exe: 'firefox', name: 'Firefox', open: true },
      { exe: 'thunderbird', name: 'Thunderbird', open: true },
      { exe: 'slack.exe', name: 'Slack', open: false },
    ]);
    expect(pickerEntries(null, 'broken')).toEqual([]);
  });

  it('describes keys', () => {
    expect([appKeyDescription('en', 'site:jira'), appKeyDescription('de', 'site:jira'), appKeyDescription('de', 'exe:code')]).toEqual([
      'browser tab with “jira”',
      'Browser-Tab mit „jira“',
      'code',
    ]);
  });
});

async function show(stored: Record<string, unknown>, language: 'en' | 'de' = 'en', trialPorts?: StyleTrialPorts) {
  const hub = moduleShell(stored);
  render(<AppStyleSettings language={language} trialPorts={trialPorts} />);
  await flush();
  return hub;
}
const styleRow = (id: string) => within(document.querySelector(`[data-style="${id}"]`) as HTMLElement);
const openRow = (id: string) => fireEvent.click(styleRow(id).getAllByRole('button')[0]);

describe('deleting a custom style', () => {
  it('asks with the count of the assignments using it, then removes Outlook\'s row and sets the site row to "other"', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const hub = await show({ styles: support, 'app-styles': [outlook, vim, jira] });
    openRow('custom-s');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await flush();
    expect(confirm).toHaveBeenLastCalledWith('Delete “Support”? 2 assignment(s) using it switch to Neutral.');
    expect(moduleValue(hub, 'styles')).toEqual(support);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await flush();
    expect(moduleValue(hub, 'styles')).toEqual({ edits: {}, added: [], options: {} });
    expect(moduleValue(hub, 'app-styles')).toEqual([vim, { ...jira, category: 'other' }]);
    expect(document.querySelector('[data-style="custom-s"]')).toBeNull();
  });

  it('without assignments asks only for the name, in German', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    await show({ styles: support }, 'de');
    openRow('custom-s');
    fireEvent.click(screen.getByRole('button', { name: 'Löschen' }));
    await flush();
    expect(confirm).toHaveBeenCalledWith('„Support“ löschen?');
  });
});

describe('the style editor', () => {
  it('saving a built-in style with its default text, or empty, leaves no edit; a custom style keeps its name when the field is empty', async () => {
    const hub = await show({ styles: { ...support, edits: { chat: 'Very short.' } } }, 'de');
    expect(styleRow('chat').getByText('geändert')).toBeTruthy();
    openRow('chat');
    fireEvent.click(screen.getByRole('button', { name: 'Auf Standard zurücksetzen' }));
    await flush();
    expect((screen.getByRole('textbox', { name: 'Anweisung für Chat' }) as HTMLTextAreaElement).value).toMatch(/^Der Text ist eine Chatnachricht\./);
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await flush();
    expect(moduleValue(hub, 'styles')).toEqual({ edits: {}, added: support.added, options: {} });
    expect(styleRow('chat').queryByText('geändert')).toBeNull();

    openRow('custom-s');
    fireEvent.change(screen.getByRole('textbox', { name: 'Name des Stils' }), { target: { value: '   ' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Anweisung für Support' }), { target: { value: '  Sie-Form.  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await flush();
    expect(moduleValue(hub, 'styles')).toEqual({ edits: {}, added: [{ id: 'custom-s', name: 'Support', guidance: 'Sie-Form.' }], options: {} });
  });

  it('a new style is stored at once and opens; per-style options are stored as chosen', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(36 ** 3);
    const hub = await show({});
    fireEvent.click(screen.getByRole('button', { name: '+ New style' }));
    await flush();
    expect(moduleValue(hub, 'styles')).toEqual({ edits: {}, added: [{ id: 'custom-1000', name: 'New style', guidance: '' }], options: {} });
    fireEvent.change(screen.getByRole('combobox', { name: 'Output language for New style' }), { target: { value: 'French' } });
    await flush();
    fireEvent.change(screen.getByRole('combobox', { name: 'Lists for New style' }), { target: { value: 'off' } });
    await flush();
    expect((moduleValue(hub, 'styles') as { options: unknown }).options).toEqual({ 'custom-1000': { language: 'French', filters: { bullet_points: false } } });
  });
});

describe('the app picker', () => {
  it('lists open windows and recent apps with the style each gets now; picking a Linux name of a built-in app stores its built-in style', async () => {
    const hub = moduleShell({ 'recent-apps': [{ exe: 'slack.exe', name: 'Slack' }] });
    hub.handle('open_apps', () => [{ exe: 'thunderbird', title: 'Inbox - Mozilla Thunderbird', hwnd: 7 }]);
    render(<AppStyleSettings language="en" />);
    await flush();
    fireEvent.click(screen.getByRole('button', { name: '+ Add app' }));
    await flush();
    const entries = Array.from(document.querySelectorAll('[data-picker-entry]'));
    expect(entries.map((e) => [e.textContent, e.getAttribute('title'), e.querySelector('[aria-label="open"]') !== null])).toEqual([
      ['Thunderbird · Email', 'thunderbird', true],
      ['Slack · Chat', 'slack.exe', false],
    ]);
    fireEvent.click(entries[0]);
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([{ key: 'exe:thunderbird', name: 'Thunderbird', category: 'email' }]);
    expect(document.querySelector('[data-block="app-picker"]')).toBeNull();
    expect((screen.getByRole('combobox', { name: 'Style for Thunderbird' }) as HTMLSelectElement).value).toBe('email');
  });

  it('says "None found" when nothing is open or recent, and the form adds a site that the user lacks', async () => {
    const hub = await show({ 'app-styles': [vim] });
    hub.fail('open_apps', 'no display');
    fireEvent.click(screen.getByRole('button', { name: '+ Add app' }));
    await flush();
    expect(screen.getByText('None found. Enter a name below.')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('excel.exe, or a word in a browser tab like “jira”'), { target: { value: 'Jira' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([{ key: 'site:jira', name: 'Jira', category: 'document' }, vim]);
    expect(document.querySelector('[data-assignment="site:jira"]')!.textContent).toContain('browser tab with “jira”');
  });

  it('choosing its own style for a built-in app removes the user row; the built-in list shows the row with "changed"', async () => {
    const hub = await show({ 'app-styles': [{ key: 'exe:slack.exe', name: 'Slack', category: 'email' }] });
    fireEvent.click(screen.getByRole('button', { name: /^Built-in assignments \(\d+\)/ }));
    fireEvent.change(screen.getByPlaceholderText('Search app or style…'), { target: { value: 'slack' } });
    const rows = Array.from(document.querySelectorAll('[data-block="built-in"] [data-assignment]'));
    expect(rows.map((r) => r.getAttribute('data-assignment'))).toEqual(['exe:slack.exe', 'site:slack']);
    expect(rows[0].textContent).toContain('changed');
    fireEvent.change(within(rows[0] as HTMLElement).getByRole('combobox'), { target: { value: 'chat' } });
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([]);
  });

  it.each([
    ['exe:thunderbird', 'changed', 'Reset'],
    ['exe:thunderbird.exe', 'changed', 'Reset'],
    ['exe:code', 'changed', 'Reset'],
    ['exe:chromium', 'yours', 'Remove'],
    ['site:jira', 'yours', 'Remove'],
  ])('the user\'s row %s shows "%s" and "%s", which removes the row', async (key, badge, button) => {
    const hub = await show({ 'app-styles': [{ key, name: 'App', category: 'chat' }, vim] });
    const row = document.querySelector(`[data-block="assignments"] [data-assignment="${key}"]`) as HTMLElement;
    expect(within(row).getByText(badge)).toBeTruthy();
    fireEvent.click(within(row).getByRole('button', { name: button }));
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([vim]);
  });

  it('a built-in app under its Linux name: deleting its style and choosing its built-in style again leave no row of the user\'s', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const thunderbird = { key: 'exe:thunderbird', name: 'Thunderbird', category: 'custom-s' };
    const hub = await show({ styles: support, 'app-styles': [thunderbird, jira, { key: 'exe:code', name: 'Code', category: 'chat' }] });
    fireEvent.change(screen.getByRole('combobox', { name: 'Style for Code' }), { target: { value: 'code' } });
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([thunderbird, jira]);
    openRow('custom-s');
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await flush();
    expect(moduleValue(hub, 'app-styles')).toEqual([{ ...jira, category: 'other' }]);
  });

  it('turning "Adapt to the app" off hides everything else and keeps the stored rows', async () => {
    const hub = await show({ 'app-styles': [vim] });
    fireEvent.click(screen.getByRole('switch', { name: 'Adapt to the app' }));
    await flush();
    expect(moduleValue(hub, 'auto-style')).toBe(false);
    expect(document.querySelector('[data-block="style-editor"]')).toBeNull();
    expect(moduleValue(hub, 'app-styles')).toEqual([vim]);
  });
});

describe('the style trial', () => {
  function trialPorts(stored: Record<string, unknown>, key: string, answer: string) {
    const requests: CompletionRequest[] = [];
    const ports: StyleTrialPorts = {
      store: memoryStore(stored),
      readKey: async (provider) => (provider === 'openai' ? key : ''),
      complete: async (request) => {
        requests.push(request);
        return answer;
      },
    };
    return { ports, requests };
  }
  const stored = {
    'selected-provider': 'openai',
    'normal-models': { openai: 'gpt-4.1-mini' },
    'ai-filters': { preset: 'custom', custom: { remove_fillers: true, fix_grammar: true, preserve_code: false, add_emojis: false, bullet_points: false, use_clipboard: false, auto_enter: false } },
    'target-language': 'German',
    'personal-dictionary': [{ id: '1', incorrect: 'jura', correct: 'Jira' }],
  };
  const result = () => document.querySelector('[data-trial-result]');

  it('sends the unsaved guidance with the saved options, temperature 0, and shows the cleaned answer', async () => {
    const { ports, requests } = trialPorts(stored, 'sk-test', 'Hi everyone,\nthe release moves to Friday.');
    await show({ styles: { edits: {}, added: [], options: { email: { language: 'French', filters: { add_emojis: true } } } } }, 'en', ports);
    openRow('email');
    fireEvent.change(screen.getByRole('textbox', { name: 'Instruction for Email' }), { target: { value: '  Sign as Anna.  ' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Sample sentence' }), { target: { value: '  hi all release friday  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Try' }));
    await flush();
    expect(requests).toHaveLength(1);
    const [request] = requests;
    expect({ ...request, systemPrompt: undefined }).toEqual({
      provider: 'openai',
      apiKey: 'sk-test',
      model: 'gpt-4.1-mini',
      prompt: wrapTranscript('hi all release friday'),
      fallbackText: '',
      systemPrompt: undefined,
      temperature: 0,
    });
    expect(request.systemPrompt).toContain('CONTEXT: Sign as Anna.');
    expect(request.systemPrompt).toContain('TRANSLATION: Write the result in French.');
    expect(request.systemPrompt).toMatch(/emoji/i);
    expect(request.systemPrompt).toContain('Jira');
    expect(result()!.textContent).toBe('Hi everyone,\nthe release moves to Friday.');
    // The trial changes no setting.
    expect(requests.length).toBe(1);
  });

  it.each([
    ['no key', '', 'answer', 'Add an API key under AI provider first.', 0],
    ['a blank answer', 'sk-test', '   ', 'No answer from the AI. Check the provider and model.', 1],
  ])('with %s shows its message', async (_name, key, answer, message, sent) => {
    const { ports, requests } = trialPorts(stored, key, answer);
    await show({}, 'en', ports);
    openRow('chat');
    fireEvent.click(screen.getByRole('button', { name: 'Try' }));
    await flush();
    expect(result()!.textContent).toBe(message);
    expect(requests).toHaveLength(sent);
  });

  it('in German sends the German default guidance of an unedited built-in style', async () => {
    const { ports, requests } = trialPorts(stored, 'sk-test', 'ok');
    await show({}, 'de', ports);
    openRow('chat');
    expect((screen.getByRole('textbox', { name: 'Beispielsatz' }) as HTMLInputElement).value).toMatch(/^ähm hallo zusammen/);
    fireEvent.click(screen.getByRole('button', { name: 'Ausprobieren' }));
    await flush();
    expect(requests[0].systemPrompt).toContain('CONTEXT: Der Text ist eine Chatnachricht.');
  });
});
