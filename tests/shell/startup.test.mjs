// Start-up failures of the real `velorane`: each ends with exit code 101 and its
// report on standard error, and no window.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { freshHome, runCases, startShell, withTimeout } from './harness.mjs';

const noPlatformOverride = { QT_QPA_PLATFORM: undefined, WAYLAND_DISPLAY: undefined };

async function failedStart(env, home) {
  const shell = await startShell({ home, env: { ...noPlatformOverride, ...env }, debugPort: false });
  return withTimeout(shell.exited, 30000, 'the failed start to end');
}

await runCases('shell start-up failures', [
  ['no display: 101 and "erreur pendant le démarrage de VELORANE"', async () => {
    const { code, stderr } = await failedStart({ DISPLAY: undefined });
    assert.equal(code, 101, stderr);
    assert.match(stderr, /^erreur pendant le démarrage de VELORANE: could not connect to display/m);
  }],

  ['a display that does not answer: the same report naming it', async () => {
    const { code, stderr } = await failedStart({ DISPLAY: ':9931' });
    assert.equal(code, 101, stderr);
    assert.match(stderr, /^erreur pendant le démarrage de VELORANE: could not connect to display :9931/m);
  }],

  ...(process.env.DISPLAY ? [] : [['(no X display: the window-creation failure is not tried)', async () => {}]]),
  ...(!process.env.DISPLAY ? [] : [['the web view profile folder cannot be made: 101 and "Failed to setup app"', async () => {
    const home = freshHome();
    const notAFolder = path.join(home, 'data-is-a-file');
    writeFileSync(notAFolder, '');
    const { code, stderr } = await failedStart({ XDG_DATA_HOME: notAFolder }, home);
    assert.equal(code, 101, stderr);
    assert.match(stderr, /^Failed to setup app: cannot create the web view profile folder .*EBWebView/m);
  }]]),
]);
