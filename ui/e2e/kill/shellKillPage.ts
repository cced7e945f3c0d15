// The shell's page: evaluated in the program's own page over the debugging port, so the sales go
// to the shop's own database in the shop's own origin. The posting is the quick sale's
// transaction itself (the question before it is a native box there, which nothing would answer);
// messages reach the test as console lines.
import { installStoreFlush } from '../../bridge/storeFlush';
import { writeSale } from '../../sales/posting';
import { KILL_MESSAGE_PREFIX } from './killMessages';
import { runPostingPage } from './postingLoop';

export function start(lane: string, post = true): void {
  // As the program's own start does: its sales are put on the disk before they commit.
  installStoreFlush();
  void runPostingPage({
    async post(draft, shift) {
      if (shift?.id === undefined) return { status: 'stopped', why: 'no open shift' };
      try {
        return { status: 'posted', saleId: await writeSale(draft, shift.id) };
      } catch (error) {
        return { status: 'stopped', why: String(error) };
      }
    },
    send: async (kind, body) => console.info(KILL_MESSAGE_PREFIX + JSON.stringify({ kind, lane, ...body })),
  }, post);
}
