// Drives the benchmark page in headless Debian chromium and prints the time from a change (a new
// debt, a settlement from a banner) to the updated debts screen and banners, against the bare
// loop. Exit status 1 when either takes 100 ms or more (median).
import { median, runBenchPage } from '../common/launch.mjs';

const TARGET_MS = 100;
await runBenchPage(import.meta.url, { name: 'debts', viewport: { width: 1280, height: 820 } }, async (page) => {
  const rounds = Number(process.env.ROUNDS ?? 7);
  const report = await page.evaluate((n) => window.runDebtsBench(n), rounds, { timeout: 0 });
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`debts: ${report.debts} over ${report.contacts} contacts, ${report.banners} banners at start`);
  console.log(`whole tables read: ${ms(report.readMs)}; summaries + overdue groups worked out: ${ms(report.deriveMs)}; first render: ${ms(report.mountMs)}\n`);
  const rows = [
    ['new debt -> ledger row and banner', report.added],
    ['settlement from a banner -> row paid, banner gone', report.settled],
  ].map(([action, timing]) => ({
    action,
    'write committed (median)': ms(median(timing.writeMs)),
    'on screen (median)': ms(median(timing.screenMs)),
    'on screen (worst)': ms(Math.max(...timing.screenMs)),
    'of which rendering (median)': ms(median(timing.renderMs)),
    'lists derived (median)': ms(median(timing.deriveMs)),
    'bare loop (median)': ms(median(timing.bareMs)),
    ratio: (median(timing.screenMs) / median(timing.bareMs)).toFixed(1),
    screen: median(timing.screenMs),
  }));
  console.table(rows.map(({ screen, ...shown }) => shown));
  const worst = rows.reduce((a, b) => (b.screen > a.screen ? b : a));
  const pass = worst.screen < TARGET_MS;
  console.log(`slowest median from a change to the screen and banners: ${worst.action} ${ms(worst.screen)}, target < ${TARGET_MS} ms: ${pass ? 'yes' : 'NO'}`);
  return !pass;
});
