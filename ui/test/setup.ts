import 'fake-indexeddb/auto';
import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Every rendered tree is unmounted after its test, so no test sees another's screen.
afterEach(cleanup);

// A loaded machine (the whole test command runs suites side by side) can take seconds to
// settle a screen; a wait that gives up too early reports a fault that is not there.
configure({ asyncUtilTimeout: 5000 });
