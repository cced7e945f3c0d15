// Builds the benchmark page alone, bundling the debts screen and the overdue banners from ui/ with
// the same targets, stylesheet and React build as the program; the page's root comes from React's
// profiling build, which reports how long each commit took.
import { fileURLToPath } from 'node:url';
import { benchViteConfig } from '../common/viteConfig.mjs';

const config = benchViteConfig(import.meta.url, { title: "Banc d'essai des dettes", screens: ['debts', 'forms', 'lists', 'store'] });
const profiling = fileURLToPath(new URL('../../../ui/node_modules/react-dom/profiling.js', import.meta.url));
config.resolve.alias = [
  { find: /^react-dom\/client$/, replacement: profiling },
  ...Object.entries(config.resolve.alias).map(([find, replacement]) => ({ find, replacement })),
];
export default config;
