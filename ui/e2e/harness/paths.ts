import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** The shell as the repository's build script leaves it: <repository>/build/velorane. */
export const DEFAULT_SHELL_BINARY = path.resolve(
  path.dirname(fileURLToPath(import.meta.url)),
  '../../../build/velorane',
);
