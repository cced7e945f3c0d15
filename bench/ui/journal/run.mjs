// Drives the benchmark page in headless Debian chromium and prints the accounting screen's times
// against the bare loop. Exit status 1 when a period change or a search keystroke that lands on
// the day's, the week's or the month's list takes 100 ms or more (median).
import { median, runBenchPage } from '../common/launch.mjs';

const TARGET_MS = 100;
await runBenchPage(import.meta.url, { name: 'journal', viewport: { width: 1280, height: 820 } }, async (page) => {
  const rounds = Number(process.env.ROUNDS ?? 3);
  const report = await page.evaluate((n) => window.runJournalBench(n), rounds, { timeout: 0 });
  const ms = (value) => `${value.toFixed(1)} ms`;
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`entries: ${report.entries}; query of the whole journal by date: ${ms(report.queryMs)}; search texts prepared: ${ms(report.indexMs)}; first render ("Jour"): ${ms(report.mountMs)}\n`);
  const rows = report.measures.map((m) => {
    const totals = median(m.totalsMs);
    const screen = median(m.screenMs);
    const bare = median(m.bareMs);
    return {
      action: m.action, rows: m.rows, 'totals (median)': ms(totals), 'totals + list (median)': ms(screen),
      'totals + list (worst)': ms(Math.max(...m.screenMs)), 'bare loop': ms(bare), ratio: (screen / bare).toFixed(2),
      totals, screen, large: /Tout$/.test(m.action) || /frappe Tout/.test(m.action),
    };
  });
  console.table(rows.map(({ totals, screen, large, ...shown }) => shown));
  const bounded = rows.filter((row) => !row.large);
  const worst = bounded.reduce((a, b) => (b.screen > a.screen ? b : a));
  const pass = worst.screen < TARGET_MS;
  console.log(`slowest median to totals and list, day/week/month lists: ${worst.action} ${ms(worst.screen)}, target < ${TARGET_MS} ms: ${pass ? 'yes' : 'NO'}`);
  const slowestTotals = rows.reduce((a, b) => (b.totals > a.totals ? b : a));
  console.log(`slowest median to the totals, any list: ${slowestTotals.action} ${ms(slowestTotals.totals)}`);
  const large = rows.filter((row) => row.large);
  if (large.length) console.log(`lists of the whole journal ("Tout"): totals and list in ${ms(Math.min(...large.map((r) => r.screen)))} to ${ms(Math.max(...large.map((r) => r.screen)))} (medians)`);
  return !pass;
});
