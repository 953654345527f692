import type { ServiceBases } from '../ai/serviceConfig';

/** The six base addresses, in the shape the clients take them. */
export type MockServiceBases = ServiceBases;

export interface RecordedMockRequest {
  method: string;
  service: keyof MockServiceBases | 'feedback' | null;
  route: 'models' | 'transcription' | 'chat' | 'messages' | 'generate' | 'feedback' | null;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string | string[] | undefined>;
  headerOrder: string[];
  body: unknown;
}

export interface MockProvider {
  origin: string;
  bases: MockServiceBases;
  requests: RecordedMockRequest[];
  stop(): Promise<void>;
}

export const servicePrefixes: Record<keyof MockServiceBases | 'feedback', string>;
export function mockFeedbackBase(origin: string): string;
export const mockValidKey: string;
export const mockTranscript: string;
export const mockAnswer: string;
export const mockSources: Array<{ url: string; title: string }>;
export function mockServiceBases(origin: string): MockServiceBases;
export function startMockProvider(options?: { port?: number; lifetimeMs?: number }): Promise<MockProvider>;
