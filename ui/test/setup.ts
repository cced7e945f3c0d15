import 'fake-indexeddb/auto';
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Every rendered tree is unmounted after its test, so no test sees another's screen.
afterEach(cleanup);
