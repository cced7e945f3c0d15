// Drives the benchmark page in headless Debian chromium and prints raw and Dexie side by side.
import { runBenchPage } from '../common/launch.mjs';

const TARGET_RATIO = 1.3;
// BENCH_OPTIONS: JSON of the page's options, e.g. {"scale":0.1,"chunk":10000}.
const options = JSON.parse(process.env.BENCH_OPTIONS ?? '{}');
await runBenchPage(import.meta.url, { name: 'store' }, async (page) => {
  let failed = false;
  const report = await page.evaluate((given) => window.runStoreBench(given), options, { timeout: 0 });
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`fixture: ${JSON.stringify(report.sizes)} options: ${JSON.stringify(report.options)}\n`);
  const rows = report.measures.map(({ operation, rawMs, dexieMs }) => {
    const ratio = dexieMs / rawMs;
    if (ratio > TARGET_RATIO) failed = true;
    return {
      operation, 'raw ms': rawMs.toFixed(rawMs < 10 ? 2 : 0), 'dexie ms': dexieMs.toFixed(dexieMs < 10 ? 2 : 0),
      ratio: ratio.toFixed(2), [`<= ${TARGET_RATIO}`]: ratio <= TARGET_RATIO ? 'yes' : 'NO',
    };
  });
  console.table(rows);
  return failed;
});
