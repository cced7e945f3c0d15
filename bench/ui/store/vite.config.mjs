// Builds the benchmark page alone, bundling the store module from ui/store with the same targets
// as the program. Plain object: the config is loaded from here, outside the ui package.
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('.', import.meta.url));

export default {
  root,
  base: './',
  logLevel: 'warn',
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    minify: true,
  },
  esbuild: { target: 'chrome102' },
};
