// Builds the benchmark page alone, bundling the documents and the purchase order builder from ui/
// with the same targets, stylesheet and React build as the program.
import { benchViteConfig } from '../common/viteConfig.mjs';

export default benchViteConfig(import.meta.url, { title: "Banc d'essai des documents PDF", screens: ['documents', 'products', 'forms'] });
