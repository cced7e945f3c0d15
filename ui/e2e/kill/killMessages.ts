/** Every console line of the shell's posting page meant for the test starts with this, then JSON. */
export const KILL_MESSAGE_PREFIX = 'velorane-kill ';
