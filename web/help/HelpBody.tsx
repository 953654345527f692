// Draws a help body: blocks split at blank lines; a block whose every line starts with "• " is a
// bullet list, any other block one paragraph with its lines joined by spaces.

export type HelpBlock = { kind: 'paragraph'; text: string } | { kind: 'list'; items: string[] };

const BULLET = '• ';

export function parseHelpBody(text: string): HelpBlock[] {
  return text.split('\n\n').map((block): HelpBlock => {
    const lines = block.split('\n');
    if (lines.every((line) => line.startsWith(BULLET))) return { kind: 'list', items: lines.map((line) => line.slice(BULLET.length)) };
    return { kind: 'paragraph', text: lines.join(' ') };
  });
}

export function HelpBody({ text }: { text: string }) {
  return (
    <div className="flex flex-col gap-2.5 text-sm leading-relaxed text-slate-300">
      {parseHelpBody(text).map((block, index) =>
        block.kind === 'list' ? (
          <ul key={index} className="flex flex-col gap-1">
            {block.items.map((item, i) => (
              <li key={i} className="flex gap-2">
                <span aria-hidden="true" className="text-cyan-400">
                  •
                </span>
                <span>{item}</span>
              </li>
            ))}
          </ul>
        ) : (
          <p key={index}>{block.text}</p>
        ),
      )}
    </div>
  );
}
