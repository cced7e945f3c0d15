// Builds the benchmark page alone, bundling the dashboard from ui/ with the same targets,
// stylesheet and React build as the program.
import { benchViteConfig } from '../common/viteConfig.mjs';

export default benchViteConfig(import.meta.url, { title: "Banc d'essai du tableau de bord", screens: ['dashboard', 'lists', 'store'] });
