import { defineConfig } from 'vitest/config';

// End-to-end suites drive a real engine (Debian's chromium, or the shell over its
// debugging port); they run one file at a time so the browsers don't fight for cores.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
