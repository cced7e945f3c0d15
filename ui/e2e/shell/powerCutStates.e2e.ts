// The power-cut model behind bench/powercut (ui/e2e/kill/diskStates.ts), on a traced run of three
// writes to a log and its sync: each write lost with its length kept holds zeros, or stale bytes,
// where it was, the writes before it there and none after.
import { expect, it } from 'vitest';
import { powerCutStates, staleBytes } from '../kill/diskStates';
import type { FileEvent } from '../kill/fileTrace';

const folder = '/store';
const log = '/store/000003.log';

it('makes, for each unsynced write, the state with zeros and the one with stale bytes in its place', () => {
  const header = Buffer.from('HHHHHHH');
  const payload = Buffer.from('payload of a record');
  const next = Buffer.from('NNNNNNN');
  const events: FileEvent[] = [
    { kind: 'write', file: log, offset: 10, data: header, at: 1, pid: 1 },
    { kind: 'write', file: log, offset: 17, data: payload, at: 2, pid: 1 },
    { kind: 'write', file: log, offset: 36, data: next, at: 3, pid: 1 },
    { kind: 'sync', call: 'fdatasync', file: log, started: 4, at: 5, pid: 1 },
  ];
  const initial = new Map([[log, Buffer.from('0123456789')]]);
  const states = powerCutStates(folder, initial, events);
  const byLabel = new Map(states.map((state) => [state.label, state.files.get('000003.log')?.toString('latin1')]));
  expect(byLabel.get('zeroed 000003.log write 2 at 17')).toBe(`0123456789HHHHHHH${'\0'.repeat(payload.length)}`);
  expect(byLabel.get('stale 000003.log write 2 at 17')).toBe(`0123456789HHHHHHH${staleBytes(payload.length, 17).toString('latin1')}`);
  expect(byLabel.get('zeroed 000003.log write 1 at 10')).toBe(`0123456789${'\0'.repeat(7)}`);
  expect(byLabel.get('zeroed 000003.log write 3 at 36')).toBe(`0123456789HHHHHHHpayload of a record${'\0'.repeat(7)}`);
  expect(states.filter((state) => /^(zeroed|stale) /.test(state.label))).toHaveLength(6);
  // Each holds until the sync returned: what the page heard of after it need not be there.
  expect(states.filter((state) => /^(zeroed|stale) /.test(state.label)).every((state) => state.deadline === 5)).toBe(true);
  expect(staleBytes(40, 17).equals(Buffer.alloc(40))).toBe(false);
});
