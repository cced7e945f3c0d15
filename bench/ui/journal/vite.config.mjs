// Builds the benchmark page alone, bundling the accounting screen from ui/ with the same targets,
// stylesheet and React build as the program. Packages resolve from ui/node_modules.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('.', import.meta.url));
const ui = fileURLToPath(new URL('../../../ui/', import.meta.url));
const require = createRequire(ui + 'package.json');
const react = require('@vitejs/plugin-react').default;
const tailwindcss = require('tailwindcss');

export default {
  root,
  base: './',
  logLevel: 'warn',
  plugins: [react()],
  resolve: {
    alias: { react: ui + 'node_modules/react', 'react-dom': ui + 'node_modules/react-dom' },
  },
  css: {
    postcss: {
      plugins: [
        tailwindcss({
          content: [ui + '{cash,store}/**/*.tsx', root + '*.tsx'],
          theme: { extend: {} },
        }),
      ],
    },
  },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 4096,
  },
  esbuild: { target: 'chrome102' },
};
