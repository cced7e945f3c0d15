// The store flush's cost is a run of the interface's end-to-end kit, kept out of every test suite.
import { fileURLToPath } from 'node:url';

export default {
  root: fileURLToPath(new URL('../../ui/', import.meta.url)),
  test: {
    environment: 'node',
    include: ['e2e/kill/flushCost.run.ts'],
    hookTimeout: 120_000,
  },
};
