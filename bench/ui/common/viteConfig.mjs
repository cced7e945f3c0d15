// Vite settings shared by the benchmark pages: the same targets as the program, output in the
// page's own dist/. A page that renders screens also gets React and the stylesheet, with packages
// resolved from ui/node_modules (the config is loaded from outside the ui package).
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ui = fileURLToPath(new URL('../../../ui/', import.meta.url));

const baseBuild = {
  target: 'chrome102',
  outDir: 'dist',
  emptyOutDir: true,
  modulePreload: { polyfill: false },
};

/**
 * The page every benchmark opens, written here once: its title, and the module it runs
 * (bench.tsx rendering screens into #root, or bench.ts). The build reads it as the page's
 * index.html, which no benchmark folder holds.
 */
function benchPage(root, title, screens) {
  const entry = join(root, 'index.html');
  const html = `<!doctype html>
<html lang="fr">
  <head>
    <meta charset="utf-8" />
    <link rel="icon" href="data:," />
    <title>${title}</title>
  </head>
  <body>
${screens ? '    <div id="root"></div>\n' : ''}    <script type="module" src="./${screens ? 'bench.tsx' : 'bench.ts'}"></script>
  </body>
</html>
`;
  return {
    name: 'bench-page',
    enforce: 'pre',
    resolveId: (id) => (id === entry ? entry : null),
    load: (id) => (id === entry ? html : null),
  };
}

/**
 * `pageUrl`: the calling config's `import.meta.url`. `title`: the page's title, for a page that
 * Vite builds from its HTML (leave it out for a library build). `screens`: the ui/ folders whose
 * classes the stylesheet must hold; leave it out for a page without React. `build`: extra build
 * settings.
 */
export function benchViteConfig(pageUrl, { title, screens, build = {} } = {}) {
  const root = fileURLToPath(new URL('.', pageUrl));
  const config = { root, base: './', logLevel: 'warn', esbuild: { target: 'chrome102' } };
  const pagePlugins = title ? [benchPage(root, title, screens)] : [];
  if (!screens) return { ...config, plugins: pagePlugins, build: { ...baseBuild, ...build } };
  const require = createRequire(ui + 'package.json');
  const react = require('@vitejs/plugin-react').default;
  const tailwindcss = require('tailwindcss');
  return {
    ...config,
    plugins: [...pagePlugins, react()],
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
