// The page translator: shows the older English-only texts of the page in German and puts the English
// back, following the page as it changes. User content is marked translate="no" and never touched.
import { translateCore, type UiLanguage } from './translations';

const ATTRIBUTES = ['title', 'placeholder', 'aria-label'] as const;
const ATTRIBUTE_SELECTOR = ATTRIBUTES.map((a) => `[${a}]`).join(',');

interface TextMemory {
  source: string;
  written: string;
}

interface AttributeMemory {
  original: string;
  written: string;
}

/** What the translator remembers about nodes, held weakly so removed nodes can be freed. */
export interface TranslatorMemory {
  texts: WeakMap<Node, TextMemory>;
  attributes: WeakMap<Element, Map<string, AttributeMemory>>;
}

export function createTranslatorMemory(): TranslatorMemory {
  return { texts: new WeakMap(), attributes: new WeakMap() };
}

function leftAlone(element: Element): boolean {
  return element.closest('[translate="no"]') !== null;
}

function translateTextNode(node: Text, language: UiLanguage, memory: TranslatorMemory): void {
  const parent = node.parentElement;
  if (!parent || parent.tagName === 'SCRIPT' || parent.tagName === 'STYLE' || leftAlone(parent)) return;
  const current = node.data;
  const known = memory.texts.get(node);
  // A node still showing what we wrote keeps its source; anything else is new text from the page.
  const source = known && current === known.written ? known.source : current;
  const written = translateCore(source, language);
  memory.texts.set(node, { source, written });
  if (written !== current) node.data = written;
}

function translateAttributes(element: Element, language: UiLanguage, memory: TranslatorMemory): void {
  if (leftAlone(element)) return;
  let records = memory.attributes.get(element);
  for (const name of ATTRIBUTES) {
    const current = element.getAttribute(name);
    if (current === null) continue;
    const known = records?.get(name);
    const original = known && current === known.written ? known.original : current;
    const written = translateCore(original, language);
    if (!records) {
      records = new Map();
      memory.attributes.set(element, records);
    }
    records.set(name, { original, written });
    if (written !== current) element.setAttribute(name, written);
  }
}

function translateNode(node: Node, language: UiLanguage, memory: TranslatorMemory): void {
  if (node.nodeType === Node.TEXT_NODE) {
    translateTextNode(node as Text, language, memory);
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const element = node as Element;
  translateAttributes(element, language, memory);
  for (const inner of element.querySelectorAll(ATTRIBUTE_SELECTOR)) translateAttributes(inner, language, memory);
  const doc = element.ownerDocument;
  const walker = doc.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n as Text);
  for (const text of texts) translateTextNode(text, language, memory);
}

/**
 * Translates the document's body now and keeps translating what changes until the returned stop
 * function is called. Records that are still queued at stop are dropped: the next run starts over.
 */
export function createPageTranslator(doc: Document, memory: TranslatorMemory = createTranslatorMemory()) {
  return function translatePage(language: UiLanguage): () => void {
    const body = doc.body;
    if (!body) return () => undefined;
    translateNode(body, language, memory);
    const view = doc.defaultView;
    const Observer = view?.MutationObserver ?? MutationObserver;
    const observer = new Observer((records) => {
      for (const record of records) {
        if (record.type === 'childList') {
          record.addedNodes.forEach((added) => translateNode(added, language, memory));
        } else if (record.type === 'characterData') {
          if (record.target.nodeType === Node.TEXT_NODE) translateTextNode(record.target as Text, language, memory);
        } else if (record.type === 'attributes') {
          translateAttributes(record.target as Element, language, memory);
        }
      }
    });
    observer.observe(body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: [...ATTRIBUTES],
    });
    return () => observer.disconnect();
  };
}

let pageTranslator: ((language: UiLanguage) => () => void) | undefined;

/** The page's translator; its memory lives as long as the page. */
export function translatePage(language: UiLanguage): () => void {
  if (!pageTranslator) pageTranslator = createPageTranslator(document);
  return pageTranslator(language);
}
