// Drives the benchmark page in headless Debian chromium and prints the products screen's times
// against the bare lists. Exit status 1 when the screen's search answers in 50 ms or more.
import { runBenchPage } from '../common/launch.mjs';

const SEARCH_TARGET_MS = 50;
await runBenchPage(import.meta.url, { name: 'products', viewport: { width: 1280, height: 820 } }, async (page) => {
  const rounds = Number(process.env.BENCH_ROUNDS ?? 5);
  const report = await page.evaluate((n) => window.runProductsBench(n), rounds, { timeout: 0 });
  const m = report.medians;
  const ms = (value) => `${value.toFixed(1)} ms`;
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`fixture: ${JSON.stringify(report.sizes)}`);
  console.log(`queries alone: products ${ms(report.queryMs.products)}, movements by date ${ms(report.queryMs.movements)}\n`);
  console.table([
    { measure: 'tab switch -> list rendered (median)', screen: ms(m.switchScreen), bare: ms(m.switchBare), ratio: ratio(m.switchScreen, m.switchBare) },
    { measure: 'search keystroke -> filtered list (median)', screen: ms(m.keyScreen), bare: ms(m.keyBare), ratio: ratio(m.keyScreen, m.keyBare) },
    { measure: 'search keystroke -> filtered list (worst)', screen: ms(m.keyScreenMax), bare: ms(m.keyBareMax), ratio: ratio(m.keyScreenMax, m.keyBareMax) },
    { measure: 'clearing the search -> 5,000 rows (median)', screen: ms(m.clearScreen), bare: ms(m.clearBare), ratio: ratio(m.clearScreen, m.clearBare) },
  ]);
  console.table(report.keystrokes.map((k) => ({
    query: JSON.stringify(k.query), 'screen rows': k.screenCount, 'screen ms': k.screenMs.map((t) => t.toFixed(0)).join(' '),
    'bare rows': k.bareCount, 'bare ms': k.bareMs.map((t) => t.toFixed(0)).join(' '),
  })));
  const pass = m.keyScreen < SEARCH_TARGET_MS;
  console.log(`search response ${ms(m.keyScreen)} (median), target < ${SEARCH_TARGET_MS} ms: ${pass ? 'yes' : 'NO'}`);
  return !pass;
});
