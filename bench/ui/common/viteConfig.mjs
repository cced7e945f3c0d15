// Vite settings shared by the benchmark pages: the same targets as the program, output in the
// page's own dist/. A page that renders screens also gets React and the stylesheet, with packages
// resolved from ui/node_modules (the config is loaded from outside the ui package).
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const ui = fileURLToPath(new URL('../../../ui/', import.meta.url));

const baseBuild = {
  target: 'chrome102',
  outDir: 'dist',
  emptyOutDir: true,
  modulePreload: { polyfill: false },
};

/**
 * `pageUrl`: the calling config's `import.meta.url`. `screens`: the ui/ folders whose classes the
 * stylesheet must hold; leave it out for a page without React. `build`: extra build settings.
 */
export function benchViteConfig(pageUrl, { screens, build = {} } = {}) {
  const root = fileURLToPath(new URL('.', pageUrl));
  const config = { root, base: './', logLevel: 'warn', esbuild: { target: 'chrome102' } };
  if (!screens) return { ...config, build: { ...baseBuild, ...build } };
  const require = createRequire(ui + 'package.json');
  const react = require('@vitejs/plugin-react').default;
  const tailwindcss = require('tailwindcss');
  return {
    ...config,
    plugins: [react()],
    resolve: {
      alias: { react: ui + 'node_modules/react', 'react-dom': ui + 'node_modules/react-dom' },
    },
    css: {
      postcss: {
        plugins: [
          tailwindcss({
            content: [ui + `{${screens.join(',')}}/**/*.tsx`, root + '*.tsx'],
            theme: { extend: {} },
          }),
        ],
      },
    },
    build: { ...baseBuild, cssTarget: 'chrome102', chunkSizeWarningLimit: 4096, ...build },
  };
}
