// The long property run of the books is a test of the interface kept out of every test suite.
import { fileURLToPath } from 'node:url';

export default {
  root: fileURLToPath(new URL('../../../ui/', import.meta.url)),
  test: {
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    include: ['test/books/books.run.ts'],
    restoreMocks: true,
  },
};
