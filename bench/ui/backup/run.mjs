// Drives the benchmark page in headless Debian chromium and prints the backup's operations beside
// raw IndexedDB doing the same reads and writes.
import { runBenchPage } from '../common/launch.mjs';

const TARGET_RATIO = 1.5;
// BENCH_OPTIONS: JSON of the page's options, e.g. {"sales":20000,"rounds":1}.
const options = JSON.parse(process.env.BENCH_OPTIONS ?? '{}');
await runBenchPage(import.meta.url, { name: 'backup' }, async (page) => {
  const report = await page.evaluate((given) => window.runBackupBench(given), options, { timeout: 0 });
  console.log(`\nengine: ${report.userAgent}`);
  console.log(`records: ${report.records} ${JSON.stringify(report.sizes)}`);
  console.log(`file: ${(report.fileBytes / 1e6).toFixed(1)} MB (${report.fileBytes} bytes, ${(report.fileBytes / report.records).toFixed(0)} bytes a record)\n`);
  const ms = (value) => (value === undefined ? '' : value.toFixed(0));
  let failed = false;
  const rows = report.measures.map(({ operation, rawMs, backupMs, compared }) => {
    const ratio = rawMs ? backupMs / rawMs : undefined;
    if (compared && ratio > TARGET_RATIO) failed = true;
    return {
      operation, 'raw ms': ms(rawMs), 'backup ms': ms(backupMs), ratio: ratio === undefined ? '' : ratio.toFixed(2),
      [`<= ${TARGET_RATIO}`]: compared ? (ratio <= TARGET_RATIO ? 'yes' : 'NO') : '',
    };
  });
  console.table(rows);
  return failed;
});
