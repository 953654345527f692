export function servePage(html: string): Promise<{ origin: string; stop(): Promise<void> }>;
