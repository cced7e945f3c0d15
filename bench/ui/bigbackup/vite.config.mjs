// Builds the benchmark as one classic script (dist/bench.js), with the backup, bridge and store
// modules of ui/ and the program's targets: the headless page loads it (public/index.html), the
// driver injects the same file into the real shell's page.
import { benchViteConfig } from '../common/viteConfig.mjs';

const config = benchViteConfig(import.meta.url, {
  build: {
    minify: true,
    lib: { entry: 'bench.ts', formats: ['iife'], name: 'bigBackupBench', fileName: () => 'bench.js' },
  },
});
// A library build leaves this to its users; the page has no `process`.
config.define = { 'process.env.NODE_ENV': JSON.stringify('production') };
export default config;
