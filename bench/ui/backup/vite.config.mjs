// Builds the benchmark page alone, bundling the backup and store modules from ui/ with the same
// targets as the program.
import { benchViteConfig } from '../common/viteConfig.mjs';

export default benchViteConfig(import.meta.url, { title: "Banc d'essai de la sauvegarde", build: { minify: true } });
