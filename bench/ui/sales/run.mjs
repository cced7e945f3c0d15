// Drives the benchmark page in headless Debian chromium and prints raw and store side by side.
import { runBenchPage } from '../common/launch.mjs';

const TARGET_RATIO = 1.3;
const NEW_SALE_TARGET_MS = 30;
// BENCH_OPTIONS: JSON of the page's options, e.g. {"scale":0.1,"rounds":20,"durability":"relaxed"}.
const options = JSON.parse(process.env.BENCH_OPTIONS ?? '{}');
await runBenchPage(import.meta.url, { name: 'sales' }, async (page) => {
  let failed = false;
  const report = await page.evaluate((given) => window.runSalesBench(given), options, { timeout: 0 });
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`shop after the run: ${JSON.stringify(report.counts)} options: ${JSON.stringify(report.options)}\n`);
  const rows = report.measures.map(({ operation, rawMs, storeMs, pairedRatio }) => {
    const ratio = storeMs / rawMs;
    const newSale = operation.startsWith('new ');
    const ok = ratio <= TARGET_RATIO && (!newSale || storeMs < NEW_SALE_TARGET_MS);
    if (!ok) failed = true;
    return {
      operation, 'raw ms': rawMs.toFixed(1), 'store ms': storeMs.toFixed(1), ratio: ratio.toFixed(2),
      'paired ratio': pairedRatio.toFixed(2),
      target: newSale ? `<= ${TARGET_RATIO}, < ${NEW_SALE_TARGET_MS} ms` : `<= ${TARGET_RATIO}`, met: ok ? 'yes' : 'NO',
    };
  });
  console.table(rows);
  return failed;
});
