// Drives the benchmark page in headless Debian chromium and prints the dashboard's times against
// the bare pass. Exit status 1 when any opening (the first, cold, included) takes 1 s or more, or
// the figures take 150 ms or more to follow a sale (median).
import { median, runBenchPage } from '../common/launch.mjs';

const OPEN_TARGET_MS = 1000;
const WRITE_TARGET_MS = 150;
await runBenchPage(import.meta.url, { name: 'dashboard', viewport: { width: 1280, height: 820 } }, async (page) => {
  const rounds = Number(process.env.BENCH_ROUNDS ?? 5);
  const report = await page.evaluate((n) => window.runDashboardBench(n), rounds, { timeout: 0 });
  const ms = (value) => `${value.toFixed(1)} ms`;
  const open = median(report.openMs);
  const write = median(report.writeMs);
  const openBare = median(report.openBareMs);
  const writeBare = median(report.writeBareMs);
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`fixture: ${JSON.stringify(report.sizes)}`);
  console.log(`the four tables read whole (what holding them would cost at each open): ${ms(report.wholeTablesMs)}\n`);
  console.table([
    { measure: 'first open (cold) -> every figure shown', 'screen (median)': ms(report.openMs[0]), 'screen (worst)': ms(report.openMs[0]), 'bare pass (median)': ms(report.openBareMs[0]), ratio: (report.openMs[0] / report.openBareMs[0]).toFixed(2), target: `< ${OPEN_TARGET_MS} ms` },
    { measure: 'open -> every figure shown', 'screen (median)': ms(open), 'screen (worst)': ms(Math.max(...report.openMs)), 'bare pass (median)': ms(openBare), ratio: (open / openBare).toFixed(2), target: `< ${OPEN_TARGET_MS} ms` },
    { measure: 'sale posted -> figures updated', 'screen (median)': ms(write), 'screen (worst)': ms(Math.max(...report.writeMs)), 'bare pass (median)': ms(writeBare), ratio: (write / writeBare).toFixed(2), target: `< ${WRITE_TARGET_MS} ms` },
  ]);
  const pass = Math.max(...report.openMs) < OPEN_TARGET_MS && write < WRITE_TARGET_MS;
  console.log(`targets met: ${pass ? 'yes' : 'NO'}`);
  return !pass;
});
