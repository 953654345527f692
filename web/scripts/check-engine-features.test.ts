import { describe, expect, it } from 'vitest';
// @ts-expect-error plain ES module without type declarations
import { scanText } from './check-engine-features.mjs';

const found = (kind: string, text: string) => (scanText(kind, text) as Array<{ what: string }>).map((f) => f.what);

describe('engine feature scan', () => {
  it.each([
    ['css', '.a{color:oklch(70% 0.1 200)}'],
    ['css', '.a{background:color-mix(in srgb,red,blue)}'],
    ['css', '.a:has(> b){display:none}'],
    ['css', '@container (min-width: 400px){.a{display:none}}'],
    ['css', '.a{color:red;&:hover{color:blue}}'],
    ['css', '.a{text-wrap:balance}'],
    ['css', '.a{height:100dvh}'],
    ['css', '.a{grid-template-rows:subgrid}'],
    ['css', '.a{translate:10px 0}'],
    ['css', '@layer base{.a{color:red}}'],
    ['js', 'fetch(u,{signal:AbortSignal.timeout(5000)})'],
    ['js', 'const b=a.toSorted()'],
    ['js', 'const g=Object.groupBy(xs,f)'],
    ['js', 'const {promise}=Promise.withResolvers()'],
    ['js', 'el.style.height="100svh"'],
    ['js', 'document.querySelector("div:has(p)")'],
    ['js', 'return Response.json(x)'],
    ['html', '<div style="color: color-mix(in srgb, red, blue)"></div>'],
  ])('flags %s: %s', (kind, text) => {
    expect(found(kind, text)).not.toEqual([]);
  });

  it.each([
    ['css', '.a{color:rgb(1 2 3 / 0.5);transform:translate(10px,0);--tw-translate-x:0}'],
    ['css', '.a:is(.b,.c):where(.d){inset:0;aspect-ratio:1}'],
    ['css', '.h-screen{height:100vh}'],
    ['js', 'const c=structuredClone(x);const l=xs.findLast(f);const o=Object.hasOwn(a,"b");xs.at(-1)'],
    ['js', 'const sorted=[...xs].sort();const color=theme.color;'],
  ])('leaves %s alone: %s', (kind, text) => {
    expect(found(kind, text)).toEqual([]);
  });
});
