/// <reference types="vitest" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The pages run inside Qt WebEngine 6.4 (Chromium 102): everything emitted must run there.
export default defineConfig({
  plugins: [react()],
  base: './',
  // The page icon is served beside index.html, at the top level of dist/.
  publicDir: 'shell/public',
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
  },
});
