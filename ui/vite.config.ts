import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The shell serves these files from its own origin, resolved against index.html,
// so every reference stays relative and the output targets the web engine of Qt 6.4.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
  esbuild: { target: 'chrome102' },
});
