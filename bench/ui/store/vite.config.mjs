// Builds the benchmark page alone, bundling the store module from ui/store with the same targets
// as the program.
import { benchViteConfig } from '../common/viteConfig.mjs';

export default benchViteConfig(import.meta.url, { title: "Banc d'essai de la base", build: { minify: true } });
