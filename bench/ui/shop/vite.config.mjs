// Builds the benchmark's in-page side into one script that the runner evaluates in the
// interface's page (in the shell and in headless chromium alike).
import { fileURLToPath } from 'node:url';
import { benchViteConfig } from '../common/viteConfig.mjs';

const base = benchViteConfig(import.meta.url, { build: { minify: false } });
export default {
  ...base,
  // Library builds leave this to the host page; the interface's modules it bundles read it.
  define: { 'process.env.NODE_ENV': JSON.stringify('production') },
  build: {
    ...base.build,
    lib: { entry: fileURLToPath(new URL('./kit/index.ts', import.meta.url)), formats: ['iife'], name: 'shopBenchKit', fileName: () => 'kit.js' },
  },
};
