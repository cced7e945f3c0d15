// Builds the benchmark page alone, bundling the sale posting and the store from ui/ with the same
// targets as the program.
import { benchViteConfig } from '../common/viteConfig.mjs';

export default benchViteConfig(import.meta.url, { title: "Banc d'essai de la vente", build: { minify: true } });
